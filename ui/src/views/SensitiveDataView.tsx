import { useTranslation } from 'react-i18next';

// The figures, category breakdown, entity table and recent documents take this place.
export function SensitiveDataView() {
  const { t } = useTranslation();
  return (
    <div className="view-scroll">
      <div className="column column-widest" data-testid="entities-view">
        <h1 className="view-title">{t('entities.title')}</h1>
        <p className="muted">{t('entities.subtitle')}</p>
      </div>
    </div>
  );
}
