import { useTranslation } from 'react-i18next';
import { isNavEnabled, NAV_ITEMS, type NavItem, type NavKey } from './navItems';

interface Props {
  active: NavKey;
  hasDocument: boolean;
  onSelect: (key: NavKey) => void;
}

// The label sits under the icon in both layouts and is the button's accessible name.
function NavButton({ item, active, hasDocument, onSelect }: Props & { item: NavItem }) {
  const { t } = useTranslation();
  const enabled = isNavEnabled(item.key, hasDocument);
  const label = t(item.labelKey);
  return (
    <button
      type="button"
      className={`nav-button${item.key === active ? ' nav-button-active' : ''}`}
      data-nav={item.key}
      aria-current={item.key === active ? 'page' : undefined}
      disabled={!enabled}
      onClick={() => enabled && onSelect(item.key)}
    >
      <item.Icon />
      <span className="nav-label">{label}</span>
    </button>
  );
}

// Wide layout: the rail on the left, settings alone at its bottom.
export function Rail(props: Props) {
  const { t } = useTranslation();
  const top = NAV_ITEMS.filter((i) => i.key !== 'settings');
  const settings = NAV_ITEMS.find((i) => i.key === 'settings')!;
  return (
    <nav className="rail" data-testid="rail" aria-label={t('nav.label')}>
      {top.map((item) => (
        <NavButton key={item.key} item={item} {...props} />
      ))}
      <div className="rail-spacer" />
      <NavButton item={settings} {...props} />
    </nav>
  );
}

// Narrow layout: all five entries in a bar fixed to the bottom.
export function BottomBar(props: Props) {
  const { t } = useTranslation();
  return (
    <nav className="bottom-bar" data-testid="bottom-bar" aria-label={t('nav.label')}>
      {NAV_ITEMS.map((item) => (
        <NavButton key={item.key} item={item} {...props} />
      ))}
    </nav>
  );
}
