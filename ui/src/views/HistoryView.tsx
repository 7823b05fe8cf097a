import { useTranslation } from 'react-i18next';

// The document list, search and actions take this place.
export function HistoryView() {
  const { t } = useTranslation();
  return (
    <div className="view-scroll">
      <div className="column column-wide" data-testid="history-view">
        <h1 className="view-title">{t('history.title')}</h1>
      </div>
    </div>
  );
}
