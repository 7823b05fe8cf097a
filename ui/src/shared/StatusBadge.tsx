import { useTranslation } from 'react-i18next';

const badgeColors: Record<string, { background: string; color: string }> = {
  processing: { background: '#FEF9C3', color: '#A16207' },
  review: { background: '#DBEAFE', color: '#1D4ED8' },
  complete: { background: '#DCFCE7', color: '#15803D' },
  failed: { background: '#FEE2E2', color: '#B91C1C' },
};
const otherColors = { background: '#F3F4F6', color: '#4B5563' };

export function badgeColorsFor(status: string) {
  return Object.hasOwn(badgeColors, status) ? badgeColors[status] : otherColors;
}

// A known status is labelled by its translation; any other shows its raw text. `defaultLabel`
// is what a lookup without a text falls back to (the history view passes the raw status).
export function StatusBadge({ status, defaultLabel }: { status: string; defaultLabel?: string }) {
  const { t } = useTranslation();
  const label = Object.hasOwn(badgeColors, status)
    ? defaultLabel === undefined
      ? t(`status.${status}`)
      : t(`status.${status}`, defaultLabel)
    : status;
  return (
    <span className="status-badge" style={badgeColorsFor(status)}>
      {label}
    </span>
  );
}
