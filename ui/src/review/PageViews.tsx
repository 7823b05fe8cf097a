import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { RedactionRow } from '../api/types';
import { categoryLabel } from '../shared/categories';
import { highlightStyle } from './Highlights';
import type { PdfDocument } from './pdf';
import { type PageSelection, readSelection } from './selection';
import { mapRedactionsToSpans, type PageData, type SpanMatch } from './spans';

export type ManualRedaction = (pageIdx: number, text: string, hint?: number) => void;

interface PageViewProps {
  pageData: PageData;
  pageIdx: number;
  redactions: RedactionRow[];
  selectedId: string | null;
  onSelectRedaction: (id: string | null) => void;
  advancedMode: boolean;
  onManualRedaction: ManualRedaction;
}

function useMatches(pageData: PageData, pageIdx: number, redactions: RedactionRow[]) {
  return useMemo(
    () =>
      mapRedactionsToSpans(
        pageData,
        redactions.filter((r) => r.page === pageIdx),
      ),
    [pageData, pageIdx, redactions],
  );
}

function SelectionPopup({
  selection,
  onRedact,
  onClose,
}: {
  selection: PageSelection;
  onRedact: () => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  return (
    <div
      className="selection-popup"
      style={{ left: selection.x, top: selection.y }}
      data-testid="selection-popup"
      onMouseUp={(e) => e.stopPropagation()}
    >
      <span className="selection-popup-text">“{selection.text}”</span>
      <button type="button" className="selection-popup-redact" onClick={onRedact}>
        {t('viewer.redact')}
      </button>
      <button type="button" className="selection-popup-close" onClick={onClose}>
        ✕
      </button>
    </div>
  );
}

// The pop-up of advanced mode: appears when text is selected on the page and turns the
// selection into a manual redaction.
function useSelectionPopup(
  pageIdx: number,
  advancedMode: boolean,
  onManualRedaction: ManualRedaction,
) {
  const [selection, setSelection] = useState<PageSelection | null>(null);
  const onMouseUp = (box: HTMLElement | null) => {
    if (!advancedMode || !box) return;
    setSelection(readSelection(box));
  };
  const close = () => {
    setSelection(null);
    window.getSelection()?.removeAllRanges();
  };
  const popup = selection && (
    <SelectionPopup
      selection={selection}
      onClose={close}
      onRedact={() => {
        onManualRedaction(pageIdx, selection.text, selection.hint);
        close();
      }}
    />
  );
  return { onMouseUp, popup };
}

type Box = {
  x: number | string;
  y: number | string;
  width: number | string;
  height: number | string;
};

function HighlightBox({
  match,
  span,
  selected,
  ring,
  advancedMode,
  title,
  onSelect,
}: {
  match: SpanMatch;
  span: Box;
  selected: boolean;
  ring: boolean;
  advancedMode: boolean;
  title: string;
  onSelect: (id: string) => void;
}) {
  const r = match.redaction;
  return (
    <div
      className="highlight"
      data-testid="highlight"
      data-redaction-id={r.id}
      data-status={r.status}
      title={title}
      style={{
        ...highlightStyle({ redaction: r, selected, ring, advancedMode }),
        left: span.x,
        top: span.y,
        width: span.width,
        height: span.height,
      }}
      onClick={(e) => {
        e.stopPropagation();
        onSelect(r.id);
      }}
    />
  );
}

export function PdfPageView({
  pageNum,
  pdfDoc,
  pageData,
  pageIdx,
  redactions,
  selectedId,
  onSelectRedaction,
  advancedMode,
  onManualRedaction,
}: PageViewProps & { pageNum: number; pdfDoc: PdfDocument }) {
  const { t } = useTranslation();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const boxRef = useRef<HTMLDivElement>(null);
  const [renderedFor, setRenderedFor] = useState<{ doc: PdfDocument; page: number } | null>(null);
  const rendered = renderedFor?.doc === pdfDoc && renderedFor.page === pageNum;
  const matches = useMatches(pageData, pageIdx, redactions);
  const { onMouseUp, popup } = useSelectionPopup(pageIdx, advancedMode, onManualRedaction);

  useEffect(() => {
    let cancelled = false;
    let task: { cancel: () => void } | null = null;
    (async () => {
      try {
        const page = await pdfDoc.getPage(pageNum);
        const canvas = canvasRef.current;
        if (cancelled || !canvas) return;
        const viewport = page.getViewport({ scale: pageData.scale });
        canvas.width = Math.floor(viewport.width);
        canvas.height = Math.floor(viewport.height);
        const renderTask = page.render({ canvas, viewport });
        task = renderTask;
        await renderTask.promise;
        if (!cancelled) setRenderedFor({ doc: pdfDoc, page: pageNum });
      } catch (e) {
        if (!cancelled) console.error('[Veldra] Render failed:', e);
      }
    })();
    return () => {
      cancelled = true;
      task?.cancel();
    };
  }, [pdfDoc, pageNum, pageData.scale]);

  return (
    <div
      className="pdf-page"
      data-testid="pdf-page"
      data-page={pageIdx}
      data-rendered={rendered}
      style={{ width: pageData.width, height: pageData.height }}
    >
      <div className="pdf-page-inner" ref={boxRef}>
        <canvas ref={canvasRef} className="pdf-canvas" />
        {rendered &&
          matches.flatMap((m) =>
            m.rects.map((span, k) => (
              <HighlightBox
                key={`${m.redaction.id}-${k}`}
                match={m}
                span={span}
                selected={m.redaction.id === selectedId}
                ring
                advancedMode={advancedMode}
                title={`${categoryLabel(m.redaction.category, t)}: ${m.redaction.original_text}`}
                onSelect={onSelectRedaction}
              />
            )),
          )}
        {rendered && advancedMode && (
          <div
            className="text-layer"
            data-testid="text-layer"
            onMouseUp={() => onMouseUp(boxRef.current)}
          >
            {pageData.textSpans.map((s, i) => (
              <div
                key={i}
                className="text-layer-run"
                data-start={s.start}
                style={{
                  left: s.x,
                  top: s.y,
                  width: s.width,
                  height: s.height,
                  fontSize: 0.85 * s.height,
                  lineHeight: `${s.height}px`,
                }}
              >
                {s.text}
              </div>
            ))}
          </div>
        )}
        {popup}
      </div>
      <div className="page-label">{t('viewer.page', { number: pageNum })}</div>
    </div>
  );
}

// A DOCX page is its lines in text flow. Each highlight sits on the line it covers, so it stays
// on its text however the lines wrap.
export function DocxPageView({
  pageData,
  pageIdx,
  redactions,
  selectedId,
  onSelectRedaction,
  advancedMode,
  onManualRedaction,
}: PageViewProps) {
  const { t } = useTranslation();
  const boxRef = useRef<HTMLDivElement>(null);
  const matches = useMatches(pageData, pageIdx, redactions);
  const { onMouseUp, popup } = useSelectionPopup(pageIdx, advancedMode, onManualRedaction);
  const bySpan = useMemo(() => {
    const map = new Map<number, SpanMatch[]>();
    for (const m of matches) {
      for (const span of m.rects) {
        const i = pageData.textSpans.indexOf(span);
        map.set(i, [...(map.get(i) ?? []), m]);
      }
    }
    return map;
  }, [matches, pageData.textSpans]);

  return (
    <div
      className={`docx-page${advancedMode ? ' docx-page-advanced' : ''}`}
      data-testid="docx-page"
      data-page={pageIdx}
      ref={boxRef}
      style={{ width: pageData.width, minHeight: pageData.height }}
      onMouseUp={() => onMouseUp(boxRef.current)}
    >
      {pageData.textSpans.map((s, i) => (
        <div key={i} className="docx-line" style={{ minHeight: s.height }}>
          <span className="docx-run">
            <span data-start={s.start}>{s.text}</span>
            {(bySpan.get(i) ?? []).map((m) => (
              <HighlightBox
                key={m.redaction.id}
                match={m}
                span={{ x: 0, y: 0, width: '100%', height: '100%' }}
                selected={m.redaction.id === selectedId}
                ring={false}
                advancedMode={advancedMode}
                title={`${categoryLabel(m.redaction.category, t)}: ${m.redaction.original_text}`}
                onSelect={onSelectRedaction}
              />
            ))}
          </span>
        </div>
      ))}
      {popup}
    </div>
  );
}
