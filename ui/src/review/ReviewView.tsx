import { useTranslation } from 'react-i18next';
import type { PageImageData, RedactionRect } from '../api/types';
import { DocumentViewer } from './DocumentViewer';
import { RedactionSidebar } from './RedactionSidebar';
import type { RedactionsStore } from './useRedactions';
import './review.css';

// What the shell hands to the review view: the current document, advanced mode, the shared
// redactions store, the export providers the viewer registers and the sidebar calls, and the
// export toast.
export interface ReviewViewProps {
  documentId: string;
  fileType: string;
  narrow: boolean;
  advancedMode: boolean;
  onToggleAdvanced: () => void;
  redactionsHook: RedactionsStore;
  onRectsReady: (provider: () => RedactionRect[]) => void;
  onFlatPagesReady: (provider: () => Promise<PageImageData[]>) => void;
  getPdfRects: () => RedactionRect[];
  renderFlatPages: () => Promise<PageImageData[]>;
  onExportSuccess: (path: string) => void;
}

export function ReviewView(props: ReviewViewProps) {
  return (
    <div className={`review${props.narrow ? ' review-narrow' : ''}`} data-testid="review-view">
      <div className="review-main">
        <DocumentViewer
          documentId={props.documentId}
          advancedMode={props.advancedMode}
          redactionsHook={props.redactionsHook}
          onRectsReady={props.onRectsReady}
          onFlatPagesReady={props.onFlatPagesReady}
        />
      </div>
      <RedactionSidebar
        documentId={props.documentId}
        fileType={props.fileType}
        getPdfRects={props.getPdfRects}
        renderFlatPages={props.renderFlatPages}
        advancedMode={props.advancedMode}
        onToggleAdvanced={props.onToggleAdvanced}
        redactionsHook={props.redactionsHook}
        onExportSuccess={props.onExportSuccess}
        mobile={props.narrow}
      />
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
