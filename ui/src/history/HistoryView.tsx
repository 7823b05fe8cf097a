import { hasFilePaths } from '@bridge';
import { useTranslation } from 'react-i18next';
import '../shared/lists.css';
import { openFile } from '../api/commands';
import type { DocumentRow } from '../api/types';
import { downloadCleanCopy } from '../shared/cleanCopy';
import { formatDate } from '../shared/dates';
import { SearchField } from '../shared/SearchField';
import { StatusBadge } from '../shared/StatusBadge';
import { hasCleanCopy } from './rules';
import { useHistoryList } from './useHistoryList';

interface Props {
  narrow: boolean;
  onOpenDocument: (id: string, fileType: string) => void;
  /** Told after the backend has deleted a document. */
  onDocumentDeleted?: (id: string) => void;
}

interface RowActions {
  open: (row: DocumentRow) => void;
  viewClean: (row: DocumentRow) => void;
  remove: (row: DocumentRow) => void;
}

export function HistoryView({ narrow, onOpenDocument, onDocumentDeleted }: Props) {
  const { t } = useTranslation();
  const { documents, search, loading, setSearch, remove } = useHistoryList();

  const actions: RowActions = {
    open: (row) => onOpenDocument(row.id, row.file_type),
    // In the window opening is the desktop's business (when it cannot, there is nothing useful
    // to show); a browser has no desktop of this machine and gets the file as a download.
    viewClean: (row) =>
      hasFilePaths() ? void openFile(row.clean_path!).catch(() => {}) : downloadCleanCopy(row.id),
    // Deleting cannot be undone (files and rows go at once), so it is asked first.
    remove: (row) => {
      if (!window.confirm(t('history.deleteConfirm', { name: row.filename }))) return;
      void remove(row.id).then((deleted) => {
        if (deleted) onDocumentDeleted?.(row.id);
      });
    },
  };

  let body: React.ReactNode;
  if (loading) {
    body = (
      <div className="muted" data-testid="history-loading">
        {t('history.loading')}
      </div>
    );
  } else if (documents.length === 0) {
    body = (
      <div className="history-empty muted" data-testid="history-empty">
        {t('history.empty')}
      </div>
    );
  } else if (narrow) {
    body = (
      <div className="history-cards" data-testid="history-list">
        {documents.map((row) => (
          <HistoryCard key={row.id} row={row} actions={actions} />
        ))}
      </div>
    );
  } else {
    body = <HistoryTable documents={documents} actions={actions} />;
  }

  return (
    <div className="view-scroll">
      <div className="column column-wide" data-testid="history-view">
        <h1 className="view-title">{t('history.title')}</h1>
        <SearchField
          testId="history-search"
          placeholder={t('history.search')}
          value={search}
          onChange={setSearch}
        />
        {body}
      </div>
    </div>
  );
}

function useDate() {
  const { i18n } = useTranslation();
  return (value: string) => formatDate(value, i18n.language);
}

function HistoryTable({ documents, actions }: { documents: DocumentRow[]; actions: RowActions }) {
  const { t } = useTranslation();
  const date = useDate();
  return (
    <div className="table-card">
      <table className="data-table" data-testid="history-list">
        <thead>
          <tr>
            <th>{t('history.filename')}</th>
            <th>{t('history.date')}</th>
            <th>{t('history.pii')}</th>
            <th>{t('history.status')}</th>
            <th className="align-right">{t('history.actions')}</th>
          </tr>
        </thead>
        <tbody>
          {documents.map((row) => (
            <tr key={row.id} data-testid="history-row" data-id={row.id}>
              <td className="history-filename">{row.filename}</td>
              <td>{date(row.created_at)}</td>
              <td>{row.pii_count ?? 0}</td>
              <td>
                <StatusBadge status={row.status} defaultLabel={row.status} />
              </td>
              <td className="align-right">
                <div className="text-buttons">
                  <RowButtons row={row} actions={actions} outlined={false} />
                </div>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function HistoryCard({ row, actions }: { row: DocumentRow; actions: RowActions }) {
  const { t } = useTranslation();
  const date = useDate();
  return (
    <div className="card history-card" data-testid="history-row" data-id={row.id}>
      <div className="history-card-top">
        <span className="history-filename one-line">{row.filename}</span>
        <StatusBadge status={row.status} defaultLabel={row.status} />
      </div>
      <div className="history-card-meta muted small">
        <span>{date(row.created_at)}</span>
        <span>
          {t('history.pii')}: {row.pii_count ?? 0}
        </span>
      </div>
      <div className="history-card-buttons">
        <RowButtons row={row} actions={actions} outlined />
      </div>
    </div>
  );
}

function RowButtons({
  row,
  actions,
  outlined,
}: {
  row: DocumentRow;
  actions: RowActions;
  outlined: boolean;
}) {
  const { t } = useTranslation();
  const kind = outlined ? 'outline-button' : 'text-button';
  return (
    <>
      <button
        type="button"
        className={`${kind} tone-blue`}
        data-action="open"
        onClick={() => actions.open(row)}
      >
        {t('history.open')}
      </button>
      {hasCleanCopy(row) && (
        <button
          type="button"
          className={`${kind} tone-green`}
          data-action="view-clean"
          onClick={() => actions.viewClean(row)}
        >
          {t('history.viewClean')}
        </button>
      )}
      <button
        type="button"
        className={`${kind} tone-red push-right`}
        data-action="delete"
        onClick={() => actions.remove(row)}
      >
        {t('history.delete')}
      </button>
    </>
  );
}
