import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { exportClean, openFile } from '../api/commands';
import { errorText } from '../api/errors';
import { passwordArgs } from './passwords';
import type { RedactionRow } from '../api/types';
import { categoryColor, categoryColors, categoryLabel } from '../shared/categories';
import { readMarkCategory, writeMarkCategory } from '../shared/preferences';
import { scanOnce } from './DocumentViewer';
import { type ExportChoice, ExportDialog } from './ExportDialog';
import { FindAndRedact } from './FindAndRedact';
import { reviewKey } from './keyboard';
import { KeysHelp } from './KeysHelp';
import { filterRows, isFiltered, type ListFilter, NO_FILTER } from './listFilter';
import { placesOf, stillToDecide } from './occurrences';
import { partLabel } from './parts';
import { confidenceText, countStatuses, firstRows, groupByCategory } from './sidebarModel';
import type { RedactionsStore } from './useRedactions';

export interface RedactionSidebarProps {
  documentId: string;
  fileType: string;
  advancedMode: boolean;
  onToggleAdvanced: () => void;
  redactionsHook: RedactionsStore;
  onExportSuccess: (path: string) => void;
  mobile: boolean;
  // Pages without text (0-based): only areas drawn by hand can clean them.
  textlessPages?: number[];
}

// Rows drawn at first, and added each time the list is scrolled near its end.
const ROW_BATCH = 150;

// After a decision on a finding whose text stands elsewhere too: the offer to decide every
// place alike.
interface Offer {
  id: string;
  status: 'approved' | 'rejected';
  replacement?: string;
}

function RedactionItem({
  row,
  showPage,
  places,
  offer,
  onOffer,
  selected,
  editing,
  editText,
  onSelect,
  onDecide,
  onStartEdit,
  onEditText,
  onCommitEdit,
  onCancelEdit,
}: {
  row: RedactionRow;
  showPage: boolean;
  places: number;
  // How many places deciding them all would change, with the decision; none when 0.
  offer: { status: 'approved' | 'rejected'; count: number } | null;
  onOffer: () => void;
  selected: boolean;
  editing: boolean;
  editText: string;
  onSelect: () => void;
  onDecide: (status: string) => void;
  onStartEdit: () => void;
  onEditText: (text: string) => void;
  onCommitEdit: () => void;
  onCancelEdit: () => void;
}) {
  const { t } = useTranslation();
  const itemRef = useRef<HTMLLIElement>(null);
  // A row chosen by key or from the page stays in sight in a long list.
  useEffect(() => {
    if (selected) itemRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [selected]);
  const stop = (action: () => void) => (e: React.MouseEvent) => {
    e.stopPropagation();
    action();
  };
  return (
    <li
      ref={itemRef}
      className={`redaction-row${selected ? ' redaction-row-selected' : ''}`}
      data-testid="redaction-row"
      data-id={row.id}
      data-status={row.status}
      onClick={onSelect}
    >
      <div className="redaction-row-line">
        <span className="redaction-text mono">
          {row.area
            ? t('sidebar.area', { number: row.page + 1 })
            : row.picture != null
              ? t('sidebar.picture', { number: row.picture + 1 })
              : row.original_text}
        </span>
        {editing ? (
          <input
            className="redaction-edit"
            data-testid="replacement-input"
            aria-label={t('sidebar.editReplacement')}
            autoFocus
            value={editText}
            onClick={(e) => e.stopPropagation()}
            onChange={(e) => onEditText(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') onCommitEdit();
              else if (e.key === 'Escape') onCancelEdit();
            }}
          />
        ) : (
          <span className="redaction-actions">
            <button
              type="button"
              title={t('sidebar.approve')}
              aria-label={t('sidebar.approve')}
              data-action="approve"
              className={`icon-button${row.status === 'approved' ? ' icon-button-approved' : ''}`}
              onClick={stop(() => onDecide('approved'))}
            >
              ✓
            </button>
            <button
              type="button"
              title={t('sidebar.reject')}
              aria-label={t('sidebar.reject')}
              data-action="reject"
              className={`icon-button${row.status === 'rejected' ? ' icon-button-rejected' : ''}`}
              onClick={stop(() => onDecide('rejected'))}
            >
              ✕
            </button>
            <button
              type="button"
              title={t('sidebar.editReplacement')}
              aria-label={t('sidebar.editReplacement')}
              data-action="edit"
              className="icon-button"
              onClick={stop(onStartEdit)}
            >
              ✎
            </button>
          </span>
        )}
      </div>
      <div className="redaction-row-line">
        <span className="redaction-detail">
          → {row.replacement || t(`labels.${row.category}`, row.category)}{' '}
          {confidenceText(row.confidence)}
        </span>
        {row.ocrConfidence != null && (
          <span
            className="redaction-ocr"
            data-testid="redaction-ocr"
            title={t('sidebar.ocrTitle', { confidence: row.ocrConfidence })}
          >
            {t('sidebar.ocr')}
          </span>
        )}
        {places > 1 && (
          <span className="redaction-places muted" data-testid="redaction-places">
            {t('sidebar.places', { count: places })}
          </span>
        )}
        {row.part && row.part !== 'body' ? (
          <span className="redaction-page muted" data-testid="redaction-page">
            {partLabel(t, row.part, row.part_number)}
          </span>
        ) : (
          showPage && (
            <span className="redaction-page muted" data-testid="redaction-page">
              {t('viewer.page', { number: row.page + 1 })}
            </span>
          )
        )}
      </div>
      {offer && offer.count > 0 && (
        <button
          type="button"
          className={`text-button-${offer.status === 'approved' ? 'green' : 'red'} all-occurrences`}
          data-testid="all-occurrences"
          data-status={offer.status}
          onClick={stop(onOffer)}
        >
          {t(offer.status === 'approved' ? 'sidebar.approveEvery' : 'sidebar.rejectEvery', {
            count: offer.count,
          })}
        </button>
      )}
    </li>
  );
}

function SidebarPanel(props: RedactionSidebarProps) {
  const { t, i18n } = useTranslation();
  const { documentId, fileType, redactionsHook: store } = props;
  const [exporting, setExporting] = useState(false);
  const [rescanning, setRescanning] = useState(false);
  const [exportError, setExportError] = useState<string | null>(null);
  // The list as it was when the last export was checked; any change since makes that check old.
  const [checkedFor, setCheckedFor] = useState<RedactionRow[] | null>(null);
  const [choosing, setChoosing] = useState(false);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [editText, setEditText] = useState('');
  const [filter, setFilter] = useState<ListFilter>(NO_FILTER);
  const [offer, setOffer] = useState<Offer | null>(null);
  const [help, setHelp] = useState(false);
  const [markCategory, setMarkCategory] = useState(readMarkCategory);

  const shown = filterRows(store.redactions, filter);
  const groups = groupByCategory(shown);
  // The keys walk the rows in the order the list shows them.
  const order = groups.flatMap((g) => g.rows.map((r) => r.id));
  // Rows are drawn a batch at a time as the list is scrolled, and always as far as the selected
  // one, which the keys or the page may choose anywhere.
  const [rowBudget, setRowBudget] = useState(ROW_BATCH);
  const selectedAt = store.selectedId ? order.indexOf(store.selectedId) : -1;
  const drawnGroups = firstRows(groups, Math.max(rowBudget, selectedAt + ROW_BATCH));
  const drawnCount = drawnGroups.reduce((n, g) => n + g.rows.length, 0);
  const [sentinel, setSentinel] = useState<HTMLDivElement | null>(null);
  useEffect(() => {
    if (!sentinel) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) setRowBudget((n) => n + ROW_BATCH);
      },
      { rootMargin: '400px 0px' },
    );
    observer.observe(sentinel);
    return () => observer.disconnect();
  }, [sentinel, drawnCount]);

  const decide = (id: string, status: 'approved' | 'rejected', replacement?: string) => {
    void store.updateRedaction(id, status, replacement);
    setOffer(placesOf(store.occurrences, id) > 1 ? { id, status, replacement } : null);
  };
  const decideAll = (id: string, status: 'approved' | 'rejected', replacement?: string) => {
    setOffer(null);
    void store.decideAll(id, status, replacement);
  };
  const startEdit = (row: RedactionRow) => {
    setEditingId(row.id);
    setEditText(row.replacement);
  };

  // The review's keys, wherever the focus is but in a field or an open dialog.
  const keyState = useRef({
    order,
    store,
    help,
    choosing,
    editingId,
    decide,
    decideAll,
    startEdit,
  });
  useEffect(() => {
    keyState.current = { order, store, help, choosing, editingId, decide, decideAll, startEdit };
  });
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const k = keyState.current;
      const target = e.target as HTMLElement | null;
      if (e.ctrlKey || e.metaKey || e.altKey || k.choosing || k.editingId) return;
      if (
        target?.closest('input, textarea, select, [role="dialog"]:not([data-testid="keys-help"])')
      )
        return;
      const rows = new Map(k.store.redactions.map((r) => [r.id, r]));
      const result = reviewKey({ selectedId: k.store.selectedId, help: k.help }, e.key, {
        ids: k.order,
        statusOf: (id) => rows.get(id)?.status,
      });
      if (!result.handled) return;
      e.preventDefault();
      setHelp(result.state.help);
      if (result.state.selectedId !== k.store.selectedId) {
        k.store.setSelectedId(result.state.selectedId);
      }
      const c = result.command;
      if (!c) return;
      if (c.kind === 'decide') k.decide(c.id, c.status);
      else if (c.kind === 'all') k.decideAll(c.id, c.status);
      else if (c.kind === 'edit') {
        const row = rows.get(c.id);
        if (row) k.startEdit(row);
      } else if (c.kind === 'export' && k.store.redactions.some((r) => r.status === 'approved')) {
        setChoosing(true);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  if (store.loading && store.redactions.length === 0) {
    return <div className="sidebar-loading muted">{t('sidebar.loading')}</div>;
  }
  const counts = countStatuses(store.redactions);

  // The backend removes every approved text, reads the copy back and keeps it only when none
  // is left; its error names what it still found.
  const runExport = async ({ mode, flatten, searchable }: ExportChoice) => {
    setChoosing(false);
    setExporting(true);
    setExportError(null);
    setCheckedFor(null);
    const rows = store.redactions;
    try {
      console.log('[Veldra] Exporting', fileType, mode, flatten ? 'flattened' : 'with its text');
      const labels = Object.fromEntries(
        Object.keys(categoryColors).map((c) => [c, t(`labels.${c}`)]),
      );
      const pdf = fileType !== 'docx';
      const path = await exportClean(
        documentId,
        mode,
        flatten && pdf,
        labels,
        searchable && pdf,
        passwordArgs(documentId),
      );
      console.log('[Veldra] Exported to:', path);
      setCheckedFor(rows);
      props.onExportSuccess(path);
      try {
        await openFile(path);
      } catch (e) {
        console.error('Failed to open exported file:', e);
      }
    } catch (e) {
      console.error('Export failed:', e);
      setExportError(errorText(t, e));
    } finally {
      setExporting(false);
    }
  };

  // The backend replaces only the findings still pending; decisions and marks made by hand stay.
  const scanAgain = async () => {
    setRescanning(true);
    setExportError(null);
    try {
      await scanOnce(documentId, i18n.language);
      await store.reload();
    } catch (e) {
      setExportError(errorText(t, e));
    } finally {
      setRescanning(false);
    }
  };

  const categories = [...new Set(store.redactions.map((r) => r.category))];
  return (
    <div className="sidebar-panel" data-testid="redaction-sidebar">
      <div className="sidebar-header">
        <div className="sidebar-title-line">
          <h2 className="sidebar-title">{t('sidebar.title')}</h2>
          <button
            type="button"
            className="text-button keys-button"
            data-testid="keys-button"
            onClick={() => setHelp(true)}
          >
            {t('keys.button')}
          </button>
        </div>
        <div className="sidebar-counts" data-testid="sidebar-counts">
          <span>{t('sidebar.total', { count: counts.total })}</span>
          <span data-testid="count-pending">{t('sidebar.pending', { count: counts.pending })}</span>
          <span className="sidebar-approved" data-testid="count-approved">
            {t('sidebar.approved', { count: counts.approved })}
          </span>
          <span className="sidebar-rejected" data-testid="count-rejected">
            {t('sidebar.rejected', { count: counts.rejected })}
          </span>
        </div>
        {props.textlessPages && props.textlessPages.length > 0 && (
          <div className="sidebar-notice" data-testid="sidebar-no-text">
            {fileType === 'docx' ? (
              // A DOCX has no page pictures to mark: the person can only be told.
              <span>{t('sidebar.onlyPictures')}</span>
            ) : (
              <>
                <span>{t('sidebar.noTextPages')}</span>
                <span className="sidebar-notice-pages">
                  {props.textlessPages.map((n) => (
                    <button
                      key={n}
                      type="button"
                      className="text-button"
                      data-testid="no-text-page"
                      onClick={() =>
                        document
                          .querySelector(`[data-page="${n}"]`)
                          ?.scrollIntoView({ block: 'start' })
                      }
                    >
                      {t('viewer.page', { number: n + 1 })}
                    </button>
                  ))}
                </span>
              </>
            )}
          </div>
        )}
        <div className="sidebar-buttons">
          <button
            type="button"
            className="button button-green"
            data-testid="approve-all"
            disabled={counts.pending === 0}
            onClick={() => void store.bulkApprove()}
          >
            {t('sidebar.approveAll')}
          </button>
          <button
            type="button"
            className="button"
            data-testid="scan-again"
            disabled={rescanning}
            onClick={() => void scanAgain()}
          >
            {rescanning ? t('sidebar.scanningAgain') : t('sidebar.scanAgain')}
          </button>
          <button
            type="button"
            className="button button-blue"
            data-testid="export-clean"
            disabled={exporting || counts.approved === 0}
            onClick={() => setChoosing(true)}
          >
            {exporting ? t('sidebar.exporting') : t('sidebar.exportClean')}
          </button>
        </div>
        {choosing && (
          <ExportDialog
            fileType={fileType}
            onExport={(choice) => void runExport(choice)}
            onCancel={() => setChoosing(false)}
          />
        )}
        {checkedFor === store.redactions && (
          <div className="sidebar-checked" data-testid="export-checked">
            {t('sidebar.exportChecked')}
          </div>
        )}
        {exportError && (
          <div className="sidebar-error" data-testid="export-error">
            {exportError}
          </div>
        )}
        <button
          type="button"
          className={`button advanced-toggle${props.advancedMode ? ' advanced-toggle-on' : ''}`}
          data-testid="advanced-toggle"
          onClick={props.onToggleAdvanced}
        >
          {props.advancedMode ? t('sidebar.exitAdvanced') : t('sidebar.enterAdvanced')}
        </button>
        <div className="sidebar-tools">
          <FindAndRedact
            documentId={documentId}
            category={markCategory}
            onCategory={(c) => {
              setMarkCategory(c);
              writeMarkCategory(c);
            }}
            onRedact={store.findAndRedact}
          />
          <div className="list-filter" data-testid="list-filter">
            <input
              className="list-filter-text"
              data-testid="filter-text"
              aria-label={t('sidebar.filterText')}
              placeholder={t('sidebar.filterText')}
              value={filter.text}
              onChange={(e) => setFilter({ ...filter, text: e.target.value })}
            />
            <select
              data-testid="filter-category"
              aria-label={t('sidebar.allCategories')}
              value={filter.category}
              onChange={(e) => setFilter({ ...filter, category: e.target.value })}
            >
              <option value="">{t('sidebar.allCategories')}</option>
              {categories.map((c) => (
                <option key={c} value={c}>
                  {categoryLabel(c, t)}
                </option>
              ))}
            </select>
            <select
              data-testid="filter-status"
              aria-label={t('sidebar.allStatuses')}
              value={filter.status}
              onChange={(e) => setFilter({ ...filter, status: e.target.value })}
            >
              <option value="">{t('sidebar.allStatuses')}</option>
              <option value="pending">{t('sidebar.statusPending')}</option>
              <option value="approved">{t('sidebar.statusApproved')}</option>
              <option value="rejected">{t('sidebar.statusRejected')}</option>
            </select>
          </div>
        </div>
      </div>
      <div className="sidebar-list">
        {isFiltered(filter) && shown.length === 0 && (
          <div className="muted sidebar-empty" data-testid="filter-empty">
            {t('sidebar.noMatch')}
          </div>
        )}
        {drawnGroups.map((group) => {
          // The group's button acts on every pending row of its category, shown or not.
          const pending = store.redactions.filter(
            (r) => r.category === group.category && r.status === 'pending',
          ).length;
          return (
            <section key={group.category} className="sidebar-group" data-category={group.category}>
              <div className="sidebar-group-header">
                <span className="dot" style={{ background: categoryColor(group.category) }} />
                <span className="sidebar-group-label">{categoryLabel(group.category, t)}</span>
                <button
                  type="button"
                  className="text-button-green"
                  data-testid="approve-category"
                  disabled={pending === 0}
                  onClick={() => void store.bulkApprove(group.category)}
                >
                  {t('sidebar.approveCount', { count: pending })}
                </button>
              </div>
              <ul className="sidebar-rows">
                {group.rows.map((row) => (
                  <RedactionItem
                    key={row.id}
                    row={row}
                    showPage={fileType !== 'docx'}
                    places={placesOf(store.occurrences, row.id)}
                    offer={
                      offer?.id === row.id
                        ? {
                            status: offer.status,
                            // The row itself already holds the decision, even while the
                            // backend is still storing it.
                            count: stillToDecide(
                              store.occurrences,
                              store.redactions.map((r) =>
                                r.id === row.id ? { ...r, status: offer.status } : r,
                              ),
                              row.id,
                              offer.status,
                            ),
                          }
                        : null
                    }
                    onOffer={() => offer && decideAll(offer.id, offer.status, offer.replacement)}
                    selected={row.id === store.selectedId}
                    editing={row.id === editingId}
                    editText={editText}
                    onSelect={() => store.setSelectedId(row.id)}
                    onDecide={(status) => decide(row.id, status as 'approved' | 'rejected')}
                    onStartEdit={() => startEdit(row)}
                    onEditText={setEditText}
                    onCommitEdit={() => {
                      decide(row.id, 'approved', editText);
                      setEditingId(null);
                    }}
                    onCancelEdit={() => setEditingId(null)}
                  />
                ))}
              </ul>
            </section>
          );
        })}
        {drawnCount < shown.length && (
          <div className="sidebar-more" data-testid="list-more" ref={setSentinel} />
        )}
      </div>
      {help && <KeysHelp onClose={() => setHelp(false)} />}
    </div>
  );
}

// In the narrow layout the panel is a sheet over the bottom bar: a drag on its handle of more
// than 30 pixels opens or closes it, a click toggles it.
function BottomSheet({ children }: { children: React.ReactNode }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const dragStart = useRef<number | null>(null);
  // A drag already decided; the click the browser may report after it must not undo that.
  const dragged = useRef(false);
  const press = (y: number) => {
    dragStart.current = y;
    dragged.current = false;
  };
  const release = (y: number) => {
    if (dragStart.current === null) return;
    const moved = y - dragStart.current;
    dragStart.current = null;
    if (moved < -30) setOpen(true);
    else if (moved > 30) setOpen(false);
    dragged.current = Math.abs(moved) > 30;
  };
  return (
    <div
      className={`bottom-sheet${open ? ' bottom-sheet-open' : ''}`}
      data-testid="bottom-sheet"
      data-open={open}
    >
      <div
        className="bottom-sheet-handle"
        data-testid="sheet-handle"
        role="button"
        tabIndex={0}
        aria-label={t('sidebar.title')}
        aria-expanded={open}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            setOpen((o) => !o);
          }
        }}
        onTouchStart={(e) => press(e.touches[0].clientY)}
        onTouchEnd={(e) => release(e.changedTouches[0].clientY)}
        onMouseDown={(e) => press(e.clientY)}
        onMouseUp={(e) => release(e.clientY)}
        onClick={() => {
          if (!dragged.current) setOpen((o) => !o);
          dragged.current = false;
        }}
      >
        <span className="bottom-sheet-bar" />
      </div>
      <div className="bottom-sheet-content">{children}</div>
    </div>
  );
}

export function RedactionSidebar(props: RedactionSidebarProps) {
  const panel = <SidebarPanel {...props} />;
  return props.mobile ? (
    <BottomSheet>{panel}</BottomSheet>
  ) : (
    <aside className="sidebar">{panel}</aside>
  );
}
