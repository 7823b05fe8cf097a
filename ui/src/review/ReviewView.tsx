import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DocumentViewer } from './DocumentViewer';
import { pagesWithoutText } from './pageModel';
import { RedactionSidebar } from './RedactionSidebar';
import type { RedactionsStore } from './useRedactions';
import './review.css';

// What the shell hands to the review view: the current document, advanced mode, the shared
// redactions store and the export toast.
export interface ReviewViewProps {
  documentId: string;
  fileType: string;
  narrow: boolean;
  advancedMode: boolean;
  onToggleAdvanced: () => void;
  redactionsHook: RedactionsStore;
  onExportSuccess: (path: string) => void;
}

export function ReviewView(props: ReviewViewProps) {
  const [textless, setTextless] = useState<number[]>([]);
  return (
    <div className={`review${props.narrow ? ' review-narrow' : ''}`} data-testid="review-view">
      <div className="review-main">
        <DocumentViewer
          documentId={props.documentId}
          advancedMode={props.advancedMode}
          redactionsHook={props.redactionsHook}
          onOutline={(outline) => setTextless(pagesWithoutText(outline))}
        />
      </div>
      <RedactionSidebar
        documentId={props.documentId}
        fileType={props.fileType}
        advancedMode={props.advancedMode}
        onToggleAdvanced={props.onToggleAdvanced}
        redactionsHook={props.redactionsHook}
        onExportSuccess={props.onExportSuccess}
        mobile={props.narrow}
        textlessPages={textless}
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
