import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { listen } from '@bridge';
import {
  addManualRedaction,
  extractDocxText,
  getDocument,
  getDocumentBytes,
  scanDocumentText,
} from '../api/commands';
import { errorText } from '../api/errors';
import type { DocumentRow, PageImageData, RedactionRect } from '../api/types';
import { readRedactionStyle } from '../shared/preferences';
import { useDocument } from '../shared/useDocument';
import { buildRedactionRects, renderFlatPages } from './exportProviders';
import { layoutDocxPage, layoutPdfPage, PDF_SCALE } from './layout';
import { DocxPageView, type ManualRedaction, PdfPageView } from './PageViews';
import { base64ToBytes, openPdf, type PdfDocument } from './pdf';
import {
  applyProgressEvent,
  NO_PROGRESS,
  type ProgressState,
  scanIndicatorText,
} from './scanStatus';
import { locateText, type PageData } from './spans';
import type { RedactionsStore } from './useRedactions';

export interface DocumentViewerProps {
  documentId: string;
  advancedMode: boolean;
  redactionsHook: RedactionsStore;
  onRectsReady: (provider: () => RedactionRect[]) => void;
  onFlatPagesReady: (provider: () => Promise<PageImageData[]>) => void;
}

// A document is scanned once. A scan still running when its view is left and opened again is
// joined rather than started a second time, which would store every finding twice.
const scansInFlight = new Map<string, Promise<number>>();

function scanOnce(id: string, pages: string[]): Promise<number> {
  const running = scansInFlight.get(id);
  if (running) return running;
  const scan = scanDocumentText(id, pages).finally(() => scansInFlight.delete(id));
  scansInFlight.set(id, scan);
  return scan;
}

function needsScan(row: DocumentRow): boolean {
  return row.status === 'processing' || scansInFlight.has(row.id);
}

// Text content is asked for every page at once: the library's worker answers in turn, and the
// page texts come back in page order.
async function layoutPdf(pdf: PdfDocument): Promise<PageData[]> {
  const numbers = Array.from({ length: pdf.numPages }, (_, i) => i + 1);
  return Promise.all(
    numbers.map(async (n) => {
      const page = await pdf.getPage(n);
      const viewport = page.getViewport({ scale: PDF_SCALE });
      const content = await page.getTextContent();
      return layoutPdfPage(n, viewport, content.items, content.styles);
    }),
  );
}

export function DocumentViewer({
  documentId,
  advancedMode,
  redactionsHook,
  onRectsReady,
  onFlatPagesReady,
}: DocumentViewerProps) {
  const { t } = useTranslation();
  const loader = useDocument();
  const { loadDocument } = loader;
  // The row as refreshed after a scan or a manual redaction, without dropping the pages.
  const [fresh, setFresh] = useState<DocumentRow | null>(null);
  const row = fresh && fresh.id === documentId ? fresh : loader.document;
  // The load reads the row as it is when it starts; a refreshed row must not start it again.
  const rowRef = useRef(row);
  useLayoutEffect(() => {
    rowRef.current = row;
  });

  const [pdfDoc, setPdfDoc] = useState<PdfDocument | null>(null);
  const [pages, setPages] = useState<PageData[]>([]);
  const [loading, setLoading] = useState(true);
  const [scanning, setScanning] = useState(false);
  const [progress, setProgress] = useState<ProgressState>(NO_PROGRESS);
  const [loadError, setLoadError] = useState<string | null>(null);
  // The load has run to its end: laid out, scanned if needed, list and row refreshed.
  const [settled, setSettled] = useState(false);
  const { redactions, selectedId, setSelectedId, reload } = redactionsHook;

  useEffect(() => {
    void loadDocument(documentId);
  }, [documentId, loadDocument]);

  const refreshRow = useCallback(async () => {
    try {
      setFresh(await getDocument(documentId));
    } catch (e) {
      console.error('[Veldra] Failed to refresh document:', e);
    }
  }, [documentId]);

  const fileType = row?.file_type;
  const haveRow = row !== null;

  // Lays out (and, once, scans) the current document. A newer run or leaving the view cancels
  // this one: it then changes nothing more (a command already sent still runs to its end).
  useEffect(() => {
    let cancelled = false;
    (async () => {
      setLoading(true);
      setLoadError(null);
      setSettled(false);
      const doc = rowRef.current;
      try {
        if (!doc) return;
        if (fileType === 'docx') {
          const texts = await extractDocxText(documentId);
          if (cancelled) return;
          const laidOut = texts.length
            ? texts.map((text, i) => layoutDocxPage(i, text))
            : [layoutDocxPage(0, '')];
          setPages(laidOut);
          setLoading(false);
          if (needsScan(doc) && texts.some((text) => text)) {
            setScanning(true);
            const found = await scanOnce(documentId, texts);
            console.log('[Veldra] DOCX PII scan complete:', found, 'entities found');
            if (cancelled) return;
            setScanning(false);
            setProgress(NO_PROGRESS);
          }
        } else {
          const bytes = base64ToBytes(await getDocumentBytes(documentId));
          if (cancelled) return;
          const pdf = await openPdf(bytes);
          if (cancelled) return;
          setPdfDoc(pdf);
          const laidOut = await layoutPdf(pdf);
          if (cancelled) return;
          setPages(laidOut);
          setLoading(false);
          if (needsScan(doc)) {
            setScanning(true);
            const found = await scanOnce(
              documentId,
              laidOut.map((p) => p.text),
            );
            console.log('[Veldra] PII scan complete:', found, 'entities found');
            if (cancelled) return;
            setScanning(false);
            setProgress(NO_PROGRESS);
          }
        }
        await reload();
        if (!cancelled) await refreshRow();
        if (!cancelled) setSettled(true);
      } catch (e) {
        console.error('[Veldra] Failed to load document:', e);
        if (!cancelled) setLoadError(errorText(e));
      } finally {
        if (!cancelled) {
          setLoading(false);
          setScanning(false);
          setProgress(NO_PROGRESS);
        }
      }
    })();
    return () => {
      cancelled = true;
    };
  }, [documentId, fileType, haveRow, reload, refreshRow]);

  useEffect(() => {
    const onScan = listen<Record<string, unknown>>('scan-progress', (payload) =>
      setProgress((p) => applyProgressEvent(p, 'scan-progress', payload, documentId)),
    );
    const onLlm = listen<Record<string, unknown>>('llm-progress', (payload) =>
      setProgress((p) => applyProgressEvent(p, 'llm-progress', payload, documentId)),
    );
    return () => {
      onScan();
      onLlm();
    };
  }, [documentId]);

  // The export providers follow the layout and the list. Leaving the view takes them back, so
  // an export can never use the pages of another document.
  useEffect(() => {
    if (pages.length > 0) onRectsReady(() => buildRedactionRects(pages, redactions));
  }, [pages, redactions, onRectsReady]);
  useEffect(() => {
    if (pdfDoc && pages.length > 0)
      onFlatPagesReady(() => renderFlatPages(pdfDoc, pages, redactions, readRedactionStyle()));
  }, [pdfDoc, pages, redactions, onFlatPagesReady]);
  useEffect(
    () => () => {
      onRectsReady(() => []);
      onFlatPagesReady(async () => []);
    },
    [onRectsReady, onFlatPagesReady],
  );
  useEffect(() => () => void pdfDoc?.loadingTask.destroy(), [pdfDoc]);

  const onManualRedaction: ManualRedaction = useCallback(
    async (pageIdx, text, hint) => {
      const page = pages[pageIdx];
      if (!text.trim() || !page) return;
      const { startOffset, endOffset } = locateText(page, text, hint);
      try {
        await addManualRedaction(
          documentId,
          pageIdx,
          startOffset,
          endOffset,
          text,
          '[REDACTED]',
          'PersonName',
        );
        await reload();
        await refreshRow();
      } catch (e) {
        console.error('Failed to add manual redaction:', e);
      }
    },
    [pages, documentId, reload, refreshRow],
  );

  if (loading || (loader.loading && !row)) {
    return (
      <div className="centered muted viewer-loading" data-testid="viewer-loading">
        <span className="spinner" />
        {t('viewer.loading')}
      </div>
    );
  }
  const error = loadError ?? loader.error;
  if (error) {
    return (
      <div className="viewer-scroll">
        <div className="error-box" data-testid="viewer-error">
          <strong>{t('viewer.errorTitle')}</strong>
          <div>{error}</div>
        </div>
      </div>
    );
  }
  if (!row || (row.file_type !== 'docx' && !pdfDoc)) return null;

  const count = row.file_type === 'docx' ? pages.length : pdfDoc!.numPages;
  const pageProps = (page: PageData, pageIdx: number) => ({
    pageData: page,
    pageIdx,
    redactions,
    selectedId,
    onSelectRedaction: setSelectedId,
    advancedMode,
    onManualRedaction,
  });
  return (
    <div className="viewer-scroll" data-testid="document-viewer" data-settled={settled}>
      <header className="viewer-header">
        <span className="viewer-filename" data-testid="review-filename">
          {row.filename}
        </span>
        <div className="viewer-header-right">
          {scanning && (
            <span className="scan-indicator" data-testid="scan-indicator">
              <span className="spinner spinner-amber" />
              {scanIndicatorText(t, progress.scan, progress.llm)}
            </span>
          )}
          {advancedMode && <span className="advanced-pill">{t('viewer.advancedMode')}</span>}
          <span className="muted" data-testid="page-info">
            {t('viewer.pageInfo', { count, piiCount: row.pii_count ?? 0 })}
          </span>
        </div>
      </header>
      <div className="viewer-pages">
        {row.file_type === 'docx'
          ? pages.map((page, i) => <DocxPageView key={i} {...pageProps(page, i)} />)
          : pages.map((page, i) => (
              <PdfPageView
                key={i}
                pageNum={page.pageNum}
                pdfDoc={pdfDoc!}
                {...pageProps(page, i)}
              />
            ))}
      </div>
    </div>
  );
}
