import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { AreaBox, DocxPicture, PageOutline, RedactionRow } from '../api/types';
import { categoryColors, categoryLabel } from '../shared/categories';
import { readMarkCategory, writeMarkCategory } from '../shared/preferences';
import { highlightStyle } from './Highlights';
import {
  type Box,
  boxesOfRange,
  boxesOfRedaction,
  byteOfUnit,
  dragArea,
  type IndexedPage,
  isArea,
  linePieces,
  rangeOfRedaction,
  snapToWords,
  textRuns,
  unitOfByte,
} from './pageModel';
import { type Block, blocksOfPage, groupBlocks } from './docxLayout';
import type { PdfDocument } from '../shared/pdf';
import { type PageSelection, readSelection } from './selection';

// A manual redaction of the page text [start, end) (UTF-16 indices) on a page, as a category.
export type ManualRedaction = (
  pageIdx: number,
  start: number,
  end: number,
  category: string,
) => void;
// An area drawn over a page, in points, as a category.
export type AreaMark = (pageIdx: number, area: AreaBox, category: string) => void;
// A picture of a DOCX part, by its number in the document, as a category.
export type PictureMark = (pageIdx: number, picture: number, category: string) => void;

// EMU per CSS pixel (96 per inch): how large a DOCX lays a picture out.
const kEmuPerPixel = 9525;

interface PageViewProps {
  page: IndexedPage;
  pageIdx: number;
  // The rows of this page that are not rejected.
  redactions: RedactionRow[];
  selectedId: string | null;
  onSelectRedaction: (id: string | null) => void;
  advancedMode: boolean;
  onManualRedaction: ManualRedaction;
}

// What a mark made by hand becomes: the category it is redacted as (the last one used unless
// the person picks another) and the redaction itself, approved at once.
function MarkPopup({
  text,
  at,
  onRedact,
  onClose,
}: {
  text: string;
  at: { x: number; y: number };
  onRedact: (category: string) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const [category, setCategory] = useState(readMarkCategory);
  const stop = (e: React.SyntheticEvent) => e.stopPropagation();
  return (
    <div
      className="selection-popup"
      style={{ left: at.x, top: at.y }}
      data-testid="selection-popup"
      onMouseUp={stop}
      onPointerDown={stop}
      onPointerUp={stop}
    >
      <span className="selection-popup-text">{text}</span>
      <select
        className="selection-popup-category"
        data-testid="mark-category"
        aria-label={t('viewer.markCategory')}
        title={t('viewer.markCategory')}
        value={category}
        onChange={(e) => setCategory(e.target.value)}
      >
        {Object.keys(categoryColors).map((c) => (
          <option key={c} value={c}>
            {categoryLabel(c, t)}
          </option>
        ))}
      </select>
      <button
        type="button"
        className="selection-popup-redact"
        data-testid="mark-redact"
        onClick={() => {
          writeMarkCategory(category);
          onRedact(category);
        }}
      >
        {t('viewer.redact')}
      </button>
      <button
        type="button"
        className="selection-popup-close"
        aria-label={t('toast.close')}
        onClick={onClose}
      >
        ✕
      </button>
    </div>
  );
}

// The pop-up of advanced mode: appears when words are selected on the page and turns them into
// a manual redaction. The selection is widened to whole words of the backend's text.
function useSelectionPopup(
  page: IndexedPage | null,
  pageIdx: number,
  advancedMode: boolean,
  onManualRedaction: ManualRedaction,
) {
  const [selection, setSelection] = useState<PageSelection | null>(null);
  const onMouseUp = (box: HTMLElement | null) => {
    if (!advancedMode || !box || !page) return;
    const read = readSelection(box, page.model.text);
    if (!read) return setSelection(null);
    const words = snapToWords(page.model.text, read.start, read.end);
    setSelection(words.end > words.start ? { ...read, ...words } : null);
  };
  const close = () => {
    setSelection(null);
    window.getSelection()?.removeAllRanges();
  };
  const popup = selection && page && (
    <MarkPopup
      text={`“${page.model.text.slice(selection.start, selection.end)}”`}
      at={selection}
      onClose={close}
      onRedact={(category) => {
        onManualRedaction(pageIdx, selection.start, selection.end, category);
        close();
      }}
    />
  );
  return { onMouseUp, popup, selection };
}

// Drawing an area over a page: a drag from one corner to the other, in points of the page, then
// the pop-up that redacts it.
function AreaLayer({
  scale,
  size,
  pageIdx,
  onAreaMark,
}: {
  scale: number;
  size: { width: number; height: number };
  pageIdx: number;
  onAreaMark: AreaMark;
}) {
  const { t } = useTranslation();
  const [drag, setDrag] = useState<{
    from: { x: number; y: number };
    to: { x: number; y: number };
  } | null>(null);
  const [drawn, setDrawn] = useState<Box | null>(null);
  const point = (e: React.PointerEvent<HTMLDivElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    return { x: (e.clientX - r.left) / scale, y: (e.clientY - r.top) / scale };
  };
  const box = drag ? dragArea(drag.from, drag.to, size) : drawn;
  return (
    <div
      className="area-layer"
      data-testid="area-layer"
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        const p = point(e);
        setDrawn(null);
        setDrag({ from: p, to: p });
      }}
      onPointerMove={(e) => {
        if (drag) setDrag({ ...drag, to: point(e) });
      }}
      onPointerUp={(e) => {
        if (!drag) return;
        const area = dragArea(drag.from, point(e), size);
        setDrag(null);
        setDrawn(isArea(area) ? area : null);
      }}
    >
      {box && (
        <div
          className="area-draft"
          data-testid="area-draft"
          style={{
            left: box.x0 * scale,
            top: box.y0 * scale,
            width: (box.x1 - box.x0) * scale,
            height: (box.y1 - box.y0) * scale,
          }}
        />
      )}
      {drawn && !drag && (
        <MarkPopup
          text={t('viewer.markArea')}
          at={{ x: ((drawn.x0 + drawn.x1) / 2) * scale, y: drawn.y0 * scale - 8 }}
          onClose={() => setDrawn(null)}
          onRedact={(category) => {
            onAreaMark(pageIdx, drawn, category);
            setDrawn(null);
          }}
        />
      )}
    </div>
  );
}

// The selectable text is invisible, but a drag selects what lies under the pointer: each word is
// stretched to the width of its own characters on the page, so a drag over the image selects
// the words it passes over. Measured once per font size in a canvas the view never shows.
let measureContext: CanvasRenderingContext2D | null | undefined;
function runScale(text: string, fontSize: number, width: number): number {
  measureContext ??= document.createElement('canvas').getContext('2d');
  const word = text.trimEnd();
  if (!measureContext || !word) return 1;
  measureContext.font = `${fontSize}px sans-serif`;
  const natural = measureContext.measureText(word).width;
  return natural > 0 ? width / natural : 1;
}

// What every highlight of a finding carries, on a PDF page or in DOCX text: its marks for the
// tests and the list, its tooltip, its colours, and a click that selects it.
function highlightProps(
  r: RedactionRow,
  {
    selectedId,
    advancedMode,
    onSelectRedaction,
  }: Pick<PageViewProps, 'selectedId' | 'advancedMode' | 'onSelectRedaction'>,
  ring: boolean,
  t: ReturnType<typeof useTranslation>['t'],
) {
  return {
    'data-testid': 'highlight',
    'data-redaction-id': r.id,
    'data-status': r.status,
    title: `${categoryLabel(r.category, t)}: ${r.original_text}`,
    style: highlightStyle({ redaction: r, selected: r.id === selectedId, ring, advancedMode }),
    onClick: (e: React.MouseEvent) => {
      e.stopPropagation();
      onSelectRedaction(r.id);
    },
  };
}

type PdfPageProps = Omit<PageViewProps, 'page'> & {
  pdfDoc: PdfDocument | null;
  // The backend's picture of the page (a data URL), shown until the library has drawn it.
  picture: string | null;
  scale: number;
  page: IndexedPage | null;
  outline: PageOutline;
  areaMode: boolean;
  onAreaMark: AreaMark;
  onNeedPage: (pageIdx: number) => void;
  // Hears whether the page's picture is shown.
  onRendered: (pageIdx: number, shown: boolean) => void;
};

// A PDF page near the view, inside the box the viewer lays out for every page at its outline's
// size (pages far from the view are only those boxes, so a long document is laid out at once):
// the library draws the page image; the highlights and the selectable text are placed from the
// backend's character boxes, in points scaled to the drawing. Both measure the visible page
// from its top-left corner, rotation and crop applied. The page asks for its model when it
// comes near. Memoised: pages whose props stay are not drawn again.
export const PdfPageView = memo(function PdfPageView(props: PdfPageProps) {
  const { outline, page, pageIdx, onNeedPage } = props;
  const { t } = useTranslation();
  useEffect(() => {
    if (!page) onNeedPage(pageIdx);
  }, [page, pageIdx, onNeedPage]);
  return (
    <>
      <PdfPageDrawing {...props} />
      <div className="page-label">
        {t('viewer.page', { number: pageIdx + 1 })}
        {outline.ocr && (
          <span className="page-note" data-testid="page-ocr">
            {' · '}
            {t('viewer.readByOcr')}
          </span>
        )}
        {!outline.hasTextLayer && (
          <span className="page-note page-warning" data-testid="page-no-text">
            {' · '}
            {t('viewer.noText')}
          </span>
        )}
      </div>
    </>
  );
});

// What a page near the view shows over its box. A `picture` from the backend (same corner, same
// points) shows until the library, which may still be opening the file, has drawn the page.
function PdfPageDrawing({
  pdfDoc,
  scale,
  page,
  outline,
  pageIdx,
  redactions,
  selectedId,
  onSelectRedaction,
  advancedMode,
  onManualRedaction,
  areaMode,
  onAreaMark,
  picture,
  onRendered,
}: PdfPageProps) {
  const { t } = useTranslation();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const boxRef = useRef<HTMLDivElement>(null);
  const [renderedFor, setRenderedFor] = useState<{
    doc: PdfDocument;
    page: number;
    scale: number;
  } | null>(null);
  const pageNum = pageIdx + 1;
  const drawn =
    pdfDoc !== null &&
    renderedFor?.doc === pdfDoc &&
    renderedFor.page === pageNum &&
    renderedFor.scale === scale;
  // Whether the backend's picture is loaded and shown.
  const [pictureShown, setPictureShown] = useState(false);
  const showPicture = !drawn && picture !== null;
  const rendered = drawn || (showPicture && pictureShown);
  const { onMouseUp, popup, selection } = useSelectionPopup(
    page,
    pageIdx,
    advancedMode,
    onManualRedaction,
  );
  const size = { width: outline.width, height: outline.height };
  // The whole words the mark will take, drawn while its pop-up is open: the browser's own
  // selection shows only the letters the drag passed over.
  const preview = useMemo(
    () =>
      page && selection
        ? boxesOfRange(page, byteOfUnit(page, selection.start), byteOfUnit(page, selection.end))
        : [],
    [page, selection],
  );
  const width = size.width * scale;
  const height = size.height * scale;
  const boxes = useMemo(
    () => (page ? redactions.map((r) => ({ redaction: r, boxes: boxesOfRedaction(page, r) })) : []),
    [page, redactions],
  );
  const runs = useMemo(() => (advancedMode && page ? textRuns(page) : []), [page, advancedMode]);

  useEffect(() => onRendered(pageIdx, rendered), [pageIdx, rendered, onRendered]);
  useEffect(() => () => onRendered(pageIdx, false), [pageIdx, onRendered]);

  useEffect(() => {
    let cancelled = false;
    let task: { cancel: () => void } | null = null;
    if (!pdfDoc) return;
    (async () => {
      try {
        const pdfPage = await pdfDoc.getPage(pageNum);
        const canvas = canvasRef.current;
        if (cancelled || !canvas) return;
        const viewport = pdfPage.getViewport({ scale });
        canvas.width = Math.floor(viewport.width);
        canvas.height = Math.floor(viewport.height);
        const renderTask = pdfPage.render({ canvas, viewport });
        task = renderTask;
        await renderTask.promise;
        if (!cancelled) setRenderedFor({ doc: pdfDoc, page: pageNum, scale });
      } catch (e) {
        if (!cancelled) console.error('[Veldra] Render failed:', e);
      }
    })();
    return () => {
      cancelled = true;
      task?.cancel();
    };
  }, [pdfDoc, pageNum, scale]);

  return (
    <div
      className="pdf-page-inner"
      ref={boxRef}
      data-drawing={drawn ? 'library' : showPicture ? 'picture' : undefined}
    >
      <canvas ref={canvasRef} className="pdf-canvas" style={{ width, height }} />
      {showPicture && (
        <img
          className="pdf-canvas"
          data-testid="page-picture"
          src={picture}
          alt=""
          draggable={false}
          style={{ width, height }}
          onLoad={() => setPictureShown(true)}
        />
      )}
      {rendered &&
        boxes.flatMap(({ redaction: r, boxes: list }) =>
          list.map((b, k) => {
            const shared = highlightProps(
              r,
              { selectedId, advancedMode, onSelectRedaction },
              true,
              t,
            );
            return (
              <div
                key={`${r.id}-${k}`}
                className={`highlight${r.area ? ' highlight-area' : ''}`}
                {...shared}
                style={{
                  ...shared.style,
                  left: b.x0 * scale,
                  top: b.y0 * scale,
                  width: (b.x1 - b.x0) * scale,
                  height: (b.y1 - b.y0) * scale,
                }}
              />
            );
          }),
        )}
      {rendered && advancedMode && page && !areaMode && (
        <div
          className="text-layer"
          data-testid="text-layer"
          onMouseUp={() => onMouseUp(boxRef.current)}
        >
          {runs.map((run) => {
            const h = (run.box.y1 - run.box.y0) * scale;
            const w = (run.box.x1 - run.box.x0) * scale;
            const text = page.model.text.slice(run.start, run.end);
            return (
              <div
                key={run.start}
                className="text-layer-run"
                data-start={run.start}
                style={{
                  left: run.box.x0 * scale,
                  top: run.box.y0 * scale,
                  height: h,
                  fontSize: 0.8 * h,
                  lineHeight: `${h}px`,
                  transform: `scaleX(${runScale(text, 0.8 * h, w)})`,
                }}
              >
                {text}
              </div>
            );
          })}
        </div>
      )}
      {!areaMode &&
        preview.map((b, k) => (
          <div
            key={k}
            className="area-draft"
            data-testid="mark-preview"
            style={{
              left: b.x0 * scale,
              top: b.y0 * scale,
              width: (b.x1 - b.x0) * scale,
              height: (b.y1 - b.y0) * scale,
            }}
          />
        ))}
      {rendered && areaMode && (
        <AreaLayer scale={scale} size={size} pageIdx={pageIdx} onAreaMark={onAreaMark} />
      )}
      {!areaMode && popup}
    </div>
  );
}

// A DOCX part is drawn as the backend laid it out: its paragraphs with their bold and italic,
// tables as tables and text boxes under their label. Each finding is drawn over its own
// characters, found by the offsets the scan used, so it stays on its text however lines wrap.
export function DocxPageView({
  page,
  pageIdx,
  redactions,
  selectedId,
  onSelectRedaction,
  advancedMode,
  onManualRedaction,
  onPictureMark,
}: PageViewProps & { onPictureMark?: PictureMark }) {
  const { t } = useTranslation();
  const boxRef = useRef<HTMLDivElement>(null);
  const { onMouseUp, popup } = useSelectionPopup(page, pageIdx, advancedMode, onManualRedaction);
  const text = page.model.text;
  const blocks = useMemo(() => blocksOfPage(page), [page]);
  const groups = useMemo(() => groupBlocks(blocks), [blocks]);
  // Each picture with the block it stands in (null: before the first), and the mark on it.
  const picturesOf = useMemo(() => {
    const map = new Map<Block | null, DocxPicture[]>();
    for (const p of page.model.pictures ?? []) {
      const block = p.block !== null ? (blocks[p.block] ?? blocks[blocks.length - 1]) : null;
      const key = block ?? null;
      map.set(key, [...(map.get(key) ?? []), p]);
    }
    return map;
  }, [page, blocks]);
  const markOf = useMemo(
    () => new Map(redactions.flatMap((r) => (r.picture != null ? [[r.picture, r] as const] : []))),
    [redactions],
  );
  const [picking, setPicking] = useState<{
    picture: DocxPicture;
    at: { x: number; y: number };
  } | null>(null);

  // A picture as the document lays it out; a click marks it, or selects the mark it has.
  const picture = (p: DocxPicture) => {
    const mark = markOf.get(p.index);
    const label = t('viewer.picture', { number: p.index + 1 });
    const width = p.widthEmu > 0 ? p.widthEmu / kEmuPerPixel : p.widthPx || 96;
    const height = p.heightEmu > 0 ? p.heightEmu / kEmuPerPixel : p.heightPx || 96;
    const pick = (target: HTMLElement) => {
      if (mark) return onSelectRedaction(mark.id);
      const box = boxRef.current?.getBoundingClientRect();
      const r = target.getBoundingClientRect();
      setPicking({
        picture: p,
        at: { x: r.left + r.width / 2 - (box?.left ?? 0), y: r.top - (box?.top ?? 0) - 8 },
      });
    };
    return (
      <span
        key={`picture-${p.index}`}
        className="docx-picture"
        data-testid="docx-picture"
        data-picture={p.index}
        data-marked={mark?.status}
        role="button"
        tabIndex={0}
        aria-label={p.alt ? `${label}: ${p.alt}` : label}
        title={p.alt || p.title || label}
        style={{ width, aspectRatio: `${width} / ${height}` }}
        onMouseUp={(e) => e.stopPropagation()}
        onClick={(e) => {
          e.stopPropagation();
          pick(e.currentTarget);
        }}
        onKeyDown={(e) => {
          if (e.key !== 'Enter' && e.key !== ' ') return;
          e.preventDefault();
          pick(e.currentTarget);
        }}
      >
        {p.src ? (
          <img src={p.src} alt={p.alt || label} draggable={false} />
        ) : (
          <span className="docx-picture-frame">{label}</span>
        )}
        {mark && (
          <span
            className="highlight highlight-area docx-picture-mark"
            {...highlightProps(mark, { selectedId, advancedMode, onSelectRedaction }, true, t)}
          />
        )}
      </span>
    );
  };
  const ranges = useMemo(
    () =>
      redactions.flatMap((r) => {
        const range = rangeOfRedaction(page, r);
        return range ? [{ id: r.id, ...range }] : [];
      }),
    [page, redactions],
  );
  const byId = useMemo(() => new Map(redactions.map((r) => [r.id, r])), [redactions]);

  const paragraph = (block: Block) => {
    const pieces = linePieces(block.start, block.end, ranges, block.styled);
    const shown = picturesOf.get(block) ?? [];
    // A picture where the paragraph starts stands before its text, any other after it.
    const before = shown.filter(
      (p) => unitOfByte(page, p.at) <= block.start && block.end > block.start,
    );
    const after = shown.filter((p) => !before.includes(p));
    return (
      <div key={block.start} className="docx-line" data-testid="docx-paragraph">
        {before.map(picture)}
        {pieces.map((piece) => {
          // The selected finding lies above the others it overlaps.
          const id = piece.ids.find((x) => x === selectedId) ?? piece.ids[0];
          const r = id === undefined ? undefined : byId.get(id);
          const content = text.slice(piece.start, piece.end);
          const style = `${piece.bold ? ' docx-bold' : ''}${piece.italic ? ' docx-italic' : ''}`;
          if (!r) {
            return (
              <span
                key={piece.start}
                data-start={piece.start}
                className={style.trim() || undefined}
              >
                {content}
              </span>
            );
          }
          const shared = highlightProps(
            r,
            { selectedId, advancedMode, onSelectRedaction },
            false,
            t,
          );
          return (
            <span
              key={piece.start}
              data-start={piece.start}
              className={`highlight docx-highlight${style}`}
              {...shared}
              style={{ ...shared.style, position: 'relative' }}
            >
              {content}
            </span>
          );
        })}
        {pieces.every((p) => p.start === p.end) && shown.length === 0 && '\u200b'}
        {after.map(picture)}
      </div>
    );
  };

  return (
    <div
      className={`docx-page${advancedMode ? ' docx-page-advanced' : ''}`}
      data-testid="docx-page"
      data-page={pageIdx}
      ref={boxRef}
      onMouseUp={() => onMouseUp(boxRef.current)}
    >
      {(picturesOf.get(null) ?? []).map(picture)}
      {groups.map((g) => {
        if (g.kind === 'paragraph') return paragraph(g.block);
        if (g.kind === 'box') {
          return (
            <aside key={`box-${g.box}`} className="docx-textbox" data-testid="docx-textbox">
              <div className="docx-textbox-label">{t('parts.textBox', { number: g.box + 1 })}</div>
              {g.blocks.map(paragraph)}
            </aside>
          );
        }
        return (
          <table key={`table-${g.table}`} className="docx-table" data-testid="docx-table">
            <tbody>
              {g.rows.map((cells, row) => (
                <tr key={row}>
                  {cells.map((blocks, cell) => (
                    <td key={cell}>{blocks.map(paragraph)}</td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        );
      })}
      {popup}
      {picking && onPictureMark && (
        <MarkPopup
          text={t('viewer.picture', { number: picking.picture.index + 1 })}
          at={picking.at}
          onClose={() => setPicking(null)}
          onRedact={(category) => {
            onPictureMark(pageIdx, picking.picture.index, category);
            setPicking(null);
          }}
        />
      )}
    </div>
  );
}
