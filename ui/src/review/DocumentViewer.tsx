import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { listen } from '@bridge';
import {
  addManualArea,
  addManualPicture,
  addManualRedaction,
  getDocument,
  getDocumentFile,
  getPageImage,
  getPageModel,
  scanDocument,
} from '../api/commands';
import { errorCode, errorText } from '../api/errors';
import { readScanSettings } from '../shared/preferences';
import type { AreaBox, DocumentRow, PageOutline, RedactionRow } from '../api/types';
import { useDocument } from '../shared/useDocument';
import { byteOfUnit, type IndexedPage, indexPage, pagesWithoutText } from './pageModel';
import {
  type AreaMark,
  DocxPageView,
  type ManualRedaction,
  PdfPageView,
  type PictureMark,
} from './PageViews';
import { firstPageEarly } from '../shared/firstPage';
import { useNearPages, useShownPages } from './nearPages';
import { partLabel } from './parts';
import { forgetPassword, passwordArgs, passwordFor, rememberPassword } from './passwords';
import { openPdf, type PdfDocument, warmPdf } from '../shared/pdf';
import {
  applyProgressEvent,
  NO_PROGRESS,
  type ProgressState,
  scanIndicatorText,
} from './scanStatus';
import type { RedactionsStore } from './useRedactions';

// A page without findings: one list, so pages that did not change are not drawn again.
const NO_ROWS: RedactionRow[] = [];

// Points to screen pixels: the bounds of zoom, and its step.
const MIN_SCALE = 0.25;
const MAX_SCALE = 4;
const ZOOM_STEP = 1.25;
// The viewer's padding on either side of a page that fits its width.
const FIT_MARGIN = 48;

// The scale at which the widest page fills the viewer's width.
export function fitScale(viewerWidth: number, pageWidths: number[]): number {
  const widest = Math.max(0, ...pageWidths);
  if (widest <= 0 || viewerWidth <= FIT_MARGIN) return 1;
  return Math.min(Math.max((viewerWidth - FIT_MARGIN) / widest, MIN_SCALE), MAX_SCALE);
}

export function zoomed(scale: number, direction: 1 | -1): number {
  const next = direction > 0 ? scale * ZOOM_STEP : scale / ZOOM_STEP;
  return Math.min(Math.max(next, MIN_SCALE), MAX_SCALE);
}

export interface DocumentViewerProps {
  documentId: string;
  advancedMode: boolean;
  redactionsHook: RedactionsStore;
  // Every page's size and whether it has text, once the first page is read.
  onOutline?: (outline: PageOutline[]) => void;
}

// A document is scanned once (and again only when asked: the backend then replaces the findings
// still pending and keeps every decision). A scan still running when its view is left and
// opened again, or asked for again, is joined rather than started a second time. Scanned pages
// are read in `language`, the interface's, first.
const scansInFlight = new Map<string, Promise<number>>();

export function scanOnce(id: string, language: string): Promise<number> {
  const running = scansInFlight.get(id);
  if (running) return running;
  const scan = scanDocument(id, { ...readScanSettings(), language }, passwordArgs(id)).finally(() =>
    scansInFlight.delete(id),
  );
  scansInFlight.set(id, scan);
  return scan;
}

// A document that failed is scanned again once the person gives the password it lacked.
function needsScan(row: DocumentRow): boolean {
  if (row.status === 'failed' && passwordFor(row.id) !== undefined) return true;
  return row.status === 'processing' || scansInFlight.has(row.id);
}

// The failures the person can mend by typing the PDF's password.
const PASSWORD_CODES = ['pdf_password_required', 'pdf_password_wrong'];

// Asks for the password of a PDF that needs one; the field is empty each time it shows.
function PasswordPrompt({ wrong, onSubmit }: { wrong: boolean; onSubmit: (p: string) => void }) {
  const { t } = useTranslation();
  const [value, setValue] = useState('');
  return (
    <div className="viewer-scroll">
      <form
        className="password-box"
        data-testid="password-form"
        onSubmit={(e) => {
          e.preventDefault();
          if (value !== '') onSubmit(value);
        }}
      >
        <strong>{t('viewer.passwordTitle')}</strong>
        <div className={wrong ? 'password-wrong' : 'muted'} data-testid="password-message">
          {wrong ? t('errors.pdf_password_wrong') : t('viewer.passwordHint')}
        </div>
        <label className="password-field">
          {t('viewer.passwordLabel')}
          <input
            type="password"
            autoComplete="off"
            data-testid="password-input"
            value={value}
            onChange={(e) => setValue(e.target.value)}
            autoFocus
          />
        </label>
        <button
          type="submit"
          className="button button-primary"
          data-testid="password-submit"
          disabled={value === ''}
        >
          {t('viewer.passwordOpen')}
        </button>
      </form>
    </div>
  );
}

// The first page of the backend's model with the outline of every page. A PDF's other pages
// are read when they come near the view, so a long document opens as fast as a short one; a
// DOCX is read whole, as its text is one flow.
// `early`: while the scan still reads the model, the backend reads the page from the file and
// gives the outline as far as it is known (the pages' sizes); the model's own is asked for again
// when the scan ends.
async function loadFirstPages(
  id: string,
  fileType: string | undefined,
  early = false,
  language = '',
): Promise<{ outline: PageOutline[]; models: Map<number, IndexedPage> }> {
  const first = await (early ? firstPageEarly(id, language) : getPageModel(id, 0, true));
  const outline = first.outline ?? [
    {
      width: first.width,
      height: first.height,
      hasTextLayer: first.hasTextLayer,
      ocr: !!first.ocr,
    },
  ];
  const models = new Map([[0, indexPage(first)]]);
  // Texts kept outside the pages (a PDF's bookmarks, a DOCX's footnotes) are few and listed as
  // text, so they are read at once too.
  const eager = outline.flatMap((o, i) => (i > 0 && (fileType === 'docx' || o.part) ? [i] : []));
  const rest = await Promise.all(eager.map((i) => getPageModel(id, i)));
  rest.forEach((m, k) => models.set(eager[k], indexPage(m)));
  return { outline, models };
}

// The document's own pages: a DOCX's body and a PDF's pages, not the texts outside them.
function isOwnPage(o: PageOutline): boolean {
  return !o.part || o.part === 'body';
}

// Brings a highlight into view when it is outside it, and flashes it.
function showHighlight(scroller: HTMLElement, id: string): boolean {
  const el = scroller.querySelector<HTMLElement>(`[data-redaction-id="${CSS.escape(id)}"]`);
  if (!el) return false;
  const view = scroller.getBoundingClientRect();
  const box = el.getBoundingClientRect();
  const visible =
    box.top >= view.top &&
    box.bottom <= view.bottom &&
    box.left >= view.left &&
    box.right <= view.right;
  if (!visible) el.scrollIntoView({ block: 'center', inline: 'center' });
  el.classList.remove('highlight-flash');
  // Reading the layout restarts the animation when the same highlight flashes again.
  void el.offsetWidth;
  el.classList.add('highlight-flash');
  return true;
}

export function DocumentViewer({
  documentId,
  advancedMode,
  redactionsHook,
  onOutline,
}: DocumentViewerProps) {
  const { t, i18n } = useTranslation();
  const loader = useDocument();
  const { loadDocument } = loader;
  // The row as refreshed after a scan or a manual redaction, without dropping the pages.
  const [fresh, setFresh] = useState<DocumentRow | null>(null);
  const row = fresh && fresh.id === documentId ? fresh : loader.document;
  // The load reads the row as it is when it starts; a refreshed row must not start it again.
  const rowRef = useRef(row);
  const onOutlineRef = useRef(onOutline);
  // Read when a scan starts: changing the language does not read the document again.
  const languageRef = useRef(i18n.language);
  useLayoutEffect(() => {
    rowRef.current = row;
    onOutlineRef.current = onOutline;
    languageRef.current = i18n.language;
  });

  const [pdfDoc, setPdfDoc] = useState<PdfDocument | null>(null);
  const [outline, setOutline] = useState<PageOutline[]>([]);
  const [models, setModels] = useState<Map<number, IndexedPage>>(new Map());
  const asked = useRef(new Set<number>());
  // Pages are asked for early while the first scan still reads the model.
  const earlyRef = useRef(false);
  const [areaMode, setAreaMode] = useState(false);
  const [loading, setLoading] = useState(true);
  const [scanning, setScanning] = useState(false);
  const [progress, setProgress] = useState<ProgressState>(NO_PROGRESS);
  const [loadError, setLoadError] = useState<string | null>(null);
  // Set when the file needs a password: whether the last one given was wrong.
  const [passwordNeeded, setPasswordNeeded] = useState<{ wrong: boolean } | null>(null);
  // Counts the person's passwords, so each one given loads the document again.
  const [attempt, setAttempt] = useState(0);
  const tRef = useRef(t);
  useLayoutEffect(() => {
    tRef.current = t;
  });
  // The load has run to its end: scanned if needed, pages read, list and row refreshed.
  const [settled, setSettled] = useState(false);
  const { redactions, selectedId, setSelectedId, reload } = redactionsHook;
  const scrollerRef = useRef<HTMLDivElement>(null);
  // The scroller as an element, for the pages that watch whether they are near its view.
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const [viewerWidth, setViewerWidth] = useState(0);
  // Which pages are near the view, and which of those show their picture.
  const nearPages = useNearPages(scroller, outline);
  const { shown: shownPages, onRendered } = useShownPages();
  // null: the page fits the viewer's width, whatever the window's size; a number: the person's
  // zoom.
  const [manualScale, setManualScale] = useState<number | null>(null);
  useEffect(() => {
    if (!scroller) return;
    const observer = new ResizeObserver(() => setViewerWidth(scroller.clientWidth));
    observer.observe(scroller);
    return () => observer.disconnect();
  }, [scroller]);
  const setScrollerRef = useCallback((el: HTMLDivElement | null) => {
    scrollerRef.current = el;
    setScroller(el);
    // Known before the first paint, so the pages are laid out once, at their size.
    if (el) setViewerWidth(el.clientWidth);
  }, []);

  useEffect(() => {
    void loadDocument(documentId);
  }, [documentId, loadDocument]);
  // Opened from the history or the overview, the PDF library starts beside the first requests.
  useEffect(() => warmPdf(), []);

  const refreshRow = useCallback(async () => {
    try {
      setFresh(await getDocument(documentId));
    } catch (e) {
      console.error('[Veldra] Failed to refresh document:', e);
    }
  }, [documentId]);

  const fileType = row?.file_type;
  const haveRow = row !== null;

  // Scans the current document if it never was, then reads its pages from the backend's model.
  // A newer run or leaving the view cancels this one: it then changes nothing more (a command
  // already sent still runs to its end).
  useEffect(() => {
    let cancelled = false;
    (async () => {
      setLoading(true);
      setPdfDoc(null);
      setLoadError(null);
      setPasswordNeeded(null);
      setSettled(false);
      const doc = rowRef.current;
      // A PDF's first page is drawn while the scan reads the rest; a DOCX is read whole in a
      // moment, so its scan comes first.
      const scan = doc && needsScan(doc) ? scanOnce(documentId, languageRef.current) : null;
      try {
        if (!doc) return;
        // A PDF opened with a password is read only by the scan, which holds the password: its
        // first page waits for the stored model.
        const early = scan !== null && fileType !== 'docx' && passwordFor(documentId) === undefined;
        if (scan) {
          setScanning(true);
          // Its failure is met where it is awaited, below.
          scan.catch(() => undefined);
        }
        // Waits for the scan; false when this load was cancelled meanwhile.
        const scanned = async (running: Promise<number>) => {
          const found = await running;
          console.log('[Veldra] PII scan complete:', found, 'entities found');
          if (cancelled) return false;
          setScanning(false);
          setProgress(NO_PROGRESS);
          return true;
        };
        if (scan && !early && !(await scanned(scan))) return;
        earlyRef.current = early;
        // The model and the drawing library's copy of the file load side by side. The pages are
        // laid out as soon as the model comes (the first is shown in the backend's picture until
        // the library has opened the file). When both fail, the backend's reason is the one
        // shown ("This PDF is protected by a password."), not the library's.
        const drawing =
          fileType === 'docx'
            ? Promise.resolve(null)
            : getDocumentFile(documentId).then((bytes) => openPdf(bytes, passwordFor(documentId)));
        const drop = () =>
          drawing.then(
            (pdf) => void pdf?.loadingTask.destroy(),
            () => undefined,
          );
        let first: Awaited<ReturnType<typeof loadFirstPages>>;
        try {
          first = await loadFirstPages(documentId, fileType, early, languageRef.current);
        } catch (e) {
          void drop();
          throw e;
        }
        if (cancelled) return void drop();
        asked.current = new Set(first.models.keys());
        setModels(first.models);
        setOutline(first.outline);
        onOutlineRef.current?.(first.outline);
        setLoading(false);
        // The list does not wait for the library; the load has settled once both are done.
        const opened = drawing.then((pdf) => {
          if (cancelled) void pdf?.loadingTask.destroy();
          else if (pdf) setPdfDoc(pdf);
        });
        // Its failure is met where it is awaited, below.
        opened.catch(() => undefined);
        if (scan && early) {
          if (!(await scanned(scan))) return;
          // The model is stored now: its outline says which pages have text and lists the
          // texts outside the pages. Pages read early are the model's pages already.
          earlyRef.current = false;
          const stored = await loadFirstPages(documentId, fileType);
          if (cancelled) return;
          for (const k of stored.models.keys()) asked.current.add(k);
          setModels((m) => new Map([...m, ...stored.models]));
          setOutline(stored.outline);
          onOutlineRef.current?.(stored.outline);
        }
        await reload();
        if (!cancelled) await refreshRow();
        await opened;
        if (!cancelled) setSettled(true);
      } catch (e) {
        console.error('[Veldra] Failed to load document:', e);
        // A scan still running on a file the backend could not read ends by marking it failed.
        await scan?.catch(() => undefined);
        if (!cancelled) {
          const code = errorCode(e);
          if (PASSWORD_CODES.includes(code)) {
            // A wrong password is not kept: the next attempt starts from none.
            forgetPassword(documentId);
            setPasswordNeeded({ wrong: code === 'pdf_password_wrong' });
          } else {
            setLoadError(errorText(tRef.current, e));
          }
          // A document the backend could not read is now marked failed.
          await refreshRow();
        }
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
  }, [documentId, fileType, haveRow, reload, refreshRow, attempt]);

  // A page near the view asks for its model once; a failure lets it ask again later.
  const needPage = useCallback(
    (pageIdx: number) => {
      if (asked.current.has(pageIdx)) return;
      asked.current.add(pageIdx);
      getPageModel(documentId, pageIdx, false, earlyRef.current, languageRef.current).then(
        (model) => setModels((m) => new Map(m).set(pageIdx, indexPage(model))),
        (e: unknown) => {
          asked.current.delete(pageIdx);
          console.error('[Veldra] Failed to read page', pageIdx + 1, e);
        },
      );
    },
    [documentId],
  );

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

  useEffect(() => () => void pdfDoc?.loadingTask.destroy(), [pdfDoc]);

  // The rows each page draws: every one not rejected, by page.
  const byPage = useMemo(() => {
    const map = new Map<number, RedactionRow[]>();
    for (const r of redactions) {
      if (r.status === 'rejected') continue;
      map.set(r.page, [...(map.get(r.page) ?? []), r]);
    }
    return map;
  }, [redactions]);

  // A selection (a row clicked in the list, a finding opened from the overview) brings its
  // highlight into view once it is drawn; a page still being drawn is waited for.
  const [drawn, setDrawn] = useState(0);
  const shownFor = useRef<string | null>(null);
  const looks = useRef({ id: '', count: 0 });
  useEffect(() => {
    if (!selectedId) {
      shownFor.current = null;
      return;
    }
    if (shownFor.current === selectedId || !scrollerRef.current) return;
    if (showHighlight(scrollerRef.current, selectedId)) {
      shownFor.current = selectedId;
      return;
    }
    // Pages far from the view are not drawn: bring the finding's page near first.
    const page = redactions.find((r) => r.id === selectedId)?.page;
    if (looks.current.id !== selectedId && page !== undefined) {
      scrollerRef.current
        .querySelector<HTMLElement>(`[data-page="${page}"]`)
        ?.scrollIntoView({ block: 'center' });
    }
    // Pages draw their highlights after their image; look again shortly, for a while (a
    // finding whose text is not on its page has nothing to show).
    if (looks.current.id !== selectedId) looks.current = { id: selectedId, count: 0 };
    if (++looks.current.count > 50) return;
    const timer = setTimeout(() => setDrawn((n) => n + 1), 100);
    return () => clearTimeout(timer);
  }, [selectedId, drawn, models, byPage, redactions]);

  // Read when a mark is made, so the pages' handler stays the same as their models arrive.
  const modelsRef = useRef(models);
  useLayoutEffect(() => {
    modelsRef.current = models;
  });
  const onManualRedaction: ManualRedaction = useCallback(
    async (pageIdx, start, end, category) => {
      const page = modelsRef.current.get(pageIdx);
      if (!page || end <= start) return;
      try {
        await addManualRedaction(
          documentId,
          pageIdx,
          byteOfUnit(page, start),
          byteOfUnit(page, end),
          page.model.text.slice(start, end),
          category,
        );
        await reload();
        await refreshRow();
      } catch (e) {
        console.error('Failed to add manual redaction:', e);
      }
    },
    [documentId, reload, refreshRow],
  );

  // A mark on something without text of its own (an area, a picture): stored, then shown.
  const addWholeMark = useCallback(
    async (add: () => Promise<string>, what: string) => {
      try {
        await add();
        await reload();
        await refreshRow();
      } catch (e) {
        console.error(`Failed to ${what}:`, e);
      }
    },
    [reload, refreshRow],
  );
  const onAreaMark: AreaMark = useCallback(
    (pageIdx: number, area: AreaBox, category: string) =>
      addWholeMark(() => addManualArea(documentId, pageIdx, area, category), 'add an area'),
    [documentId, addWholeMark],
  );
  const onPictureMark: PictureMark = useCallback(
    (pageIdx: number, picture: number, category: string) =>
      addWholeMark(
        () => addManualPicture(documentId, pageIdx, picture, category),
        'mark a picture',
      ),
    [documentId, addWholeMark],
  );

  const fit = useMemo(
    () =>
      fitScale(
        viewerWidth,
        outline.filter((p) => !p.part).map((p) => p.width),
      ),
    [viewerWidth, outline],
  );
  const scale = manualScale ?? fit;

  // The backend's picture of the first page, asked for as soon as the page is laid out at its
  // size on the screen (in device pixels) and shown until the library has opened the file,
  // which for a long document takes longer than the backend reading and drawing one page.
  const [firstPicture, setFirstPicture] = useState<{ id: string; url: string } | null>(null);
  const pictureAsked = useRef<string | null>(null);
  const firstWidth = fileType !== 'docx' && !outline[0]?.part ? (outline[0]?.width ?? 0) : 0;
  useEffect(() => {
    if (pdfDoc || !scroller || viewerWidth === 0 || firstWidth === 0) return;
    if (pictureAsked.current === documentId) return;
    pictureAsked.current = documentId;
    const pixels = Math.round(firstWidth * scale * (window.devicePixelRatio || 1));
    getPageImage(documentId, 0, pixels, passwordArgs(documentId)).then(
      (p) => setFirstPicture({ id: documentId, url: p.image }),
      (e: unknown) => {
        pictureAsked.current = null;
        console.error('[Veldra] The first page could not be drawn by the backend:', e);
      },
    );
  }, [documentId, pdfDoc, scroller, viewerWidth, firstWidth, scale]);

  const indicator = scanning && (
    <span className="scan-indicator" data-testid="scan-indicator">
      <span className="spinner spinner-amber" />
      {scanIndicatorText(t, progress.scan, progress.llm)}
    </span>
  );
  if (loading || (loader.loading && !row)) {
    return (
      <div className="centered muted viewer-loading" data-testid="viewer-loading">
        <span className="spinner" />
        {indicator || t('viewer.loading')}
      </div>
    );
  }
  if (passwordNeeded) {
    return (
      <PasswordPrompt
        wrong={passwordNeeded.wrong}
        onSubmit={(password) => {
          rememberPassword(documentId, password);
          setAttempt((n) => n + 1);
        }}
      />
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
  // Nothing to lay out until the first page's outline has come.
  if (!row || outline.length === 0) return null;

  const pageCount = outline.filter(isOwnPage).length;
  const textless = pagesWithoutText(outline).length;
  const pageProps = (pageIdx: number) => ({
    pageIdx,
    redactions: byPage.get(pageIdx) ?? NO_ROWS,
    selectedId,
    onSelectRedaction: setSelectedId,
    advancedMode,
    onManualRedaction,
  });
  return (
    <div
      className="viewer-scroll"
      data-testid="document-viewer"
      data-settled={settled}
      ref={setScrollerRef}
    >
      <header className="viewer-header">
        <span className="viewer-filename" data-testid="review-filename">
          {row.filename}
        </span>
        <div className="viewer-header-right">
          {indicator}
          {advancedMode && <span className="advanced-pill">{t('viewer.advancedMode')}</span>}
          {row.file_type !== 'docx' && (
            <button
              type="button"
              className={`button mark-area${areaMode ? ' mark-area-on' : ''}`}
              data-testid="mark-area"
              aria-pressed={areaMode}
              title={t('viewer.markAreaHint')}
              onClick={() => setAreaMode((on) => !on)}
            >
              {t('viewer.markArea')}
            </button>
          )}
          {row.file_type !== 'docx' && (
            <span className="zoom-controls">
              <button
                type="button"
                className="icon-button"
                data-testid="zoom-out"
                title={t('viewer.zoomOut')}
                aria-label={t('viewer.zoomOut')}
                onClick={() => setManualScale(zoomed(scale, -1))}
              >
                −
              </button>
              <span className="zoom-level muted" data-testid="zoom-level">
                {Math.round(scale * 100)}%
              </span>
              <button
                type="button"
                className="icon-button"
                data-testid="zoom-in"
                title={t('viewer.zoomIn')}
                aria-label={t('viewer.zoomIn')}
                onClick={() => setManualScale(zoomed(scale, 1))}
              >
                +
              </button>
              <button
                type="button"
                className={`button zoom-fit${manualScale === null ? ' zoom-fit-on' : ''}`}
                data-testid="zoom-fit"
                onClick={() => setManualScale(null)}
              >
                {t('viewer.fitWidth')}
              </button>
            </span>
          )}
          <span className="muted" data-testid="page-info">
            {row.file_type === 'docx'
              ? t('viewer.piiInfo', { piiCount: row.pii_count ?? 0 })
              : t('viewer.pageInfo', { count: pageCount, piiCount: row.pii_count ?? 0 })}
            {textless > 0 && (
              <span className="page-warning" data-testid="pages-without-text">
                {' | '}
                {t('viewer.withoutText', { count: textless })}
              </span>
            )}
          </span>
        </div>
      </header>
      <div className="viewer-pages">
        {outline.map((o, i) => {
          if (row.file_type !== 'docx' && !o.part) {
            const near = nearPages.has(i);
            return (
              <div
                key={i}
                className="pdf-page"
                data-testid="pdf-page"
                data-page={i}
                data-rendered={near && shownPages.has(i)}
                data-model={models.has(i)}
                style={{ width: o.width * scale, height: o.height * scale }}
              >
                {near && (
                  <PdfPageView
                    pdfDoc={pdfDoc}
                    picture={i === 0 && firstPicture?.id === documentId ? firstPicture.url : null}
                    scale={scale}
                    page={models.get(i) ?? null}
                    outline={o}
                    areaMode={areaMode}
                    onAreaMark={onAreaMark}
                    onNeedPage={needPage}
                    onRendered={onRendered}
                    {...pageProps(i)}
                  />
                )}
              </div>
            );
          }
          // Text without geometry: a DOCX part, or what a PDF keeps outside its pages.
          const page = models.get(i);
          return (
            page && (
              <section
                key={i}
                className="part-section"
                data-testid="part-section"
                data-part={o.part ?? ''}
              >
                {/* A DOCX with nothing outside its body reads as one page, unlabelled. */}
                {o.part && (o.part !== 'body' || outline.length > 1) && (
                  <h3 className="part-heading" data-testid="part-heading">
                    {partLabel(t, o.part, o.partNumber)}
                  </h3>
                )}
                <DocxPageView page={page} onPictureMark={onPictureMark} {...pageProps(i)} />
              </section>
            )
          );
        })}
      </div>
    </div>
  );
}
