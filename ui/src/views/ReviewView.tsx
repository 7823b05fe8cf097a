import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import type { PageImageData, RedactionRect } from '../api/types';
import { StatusBadge } from '../display/StatusBadge';
import { useDocument } from '../hooks/useDocument';

// What the shell hands to the review view: the current document, advanced mode, the export
// providers the viewer registers, and the export toast.
export interface ReviewViewProps {
  documentId: string;
  fileType: string;
  narrow: boolean;
  advancedMode: boolean;
  onToggleAdvanced: () => void;
  onRectsReady: (provider: () => RedactionRect[]) => void;
  onFlatPagesReady: (provider: () => Promise<PageImageData[]>) => void;
  onExportSuccess: (path: string) => void;
}

// The page viewer and the redactions sidebar take this place; until then it shows the
// document's row as the backend reports it.
export function ReviewView({ documentId }: ReviewViewProps) {
  const { t } = useTranslation();
  const { document, loading, error, loadDocument } = useDocument();

  useEffect(() => {
    void loadDocument(documentId);
  }, [documentId, loadDocument]);

  return (
    <div className="review" data-testid="review-view">
      <div className="review-main">
        {loading ? (
          <div className="centered muted">
            <span className="spinner" />
            {t('viewer.loading')}
          </div>
        ) : error ? (
          <div className="error-box">
            <strong>{t('viewer.errorTitle')}</strong>
            <div>{error}</div>
          </div>
        ) : (
          document && (
            <header className="review-header">
              <span className="review-filename" data-testid="review-filename">
                {document.filename}
              </span>
              <StatusBadge status={document.status} />
            </header>
          )
        )}
      </div>
    </div>
  );
}

export function NoDocument() {
  const { t } = useTranslation();
  return (
    <div className="centered muted" data-testid="review-empty">
      {t('viewer.noDocument')}
    </div>
  );
}
