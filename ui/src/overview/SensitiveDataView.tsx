import { useMemo, useState } from 'react';
import '../shared/lists.css';
import { useTranslation } from 'react-i18next';
import type { DocumentRow } from '../api/types';
import { categoryColor, categoryLabel } from '../shared/categories';
import { formatDate } from '../shared/dates';
import { SearchField } from '../shared/SearchField';
import {
  ALL,
  categoryBreakdown,
  type EntityGroup,
  INITIAL_SORT,
  isHighRisk,
  nextSort,
  RECENT_LIMIT,
  recentStatusColors,
  type SortKey,
  type SortState,
  sortMark,
  summaryFigures,
  toggleFilter,
  visibleRows,
} from './overview';
import { useOverviewData } from './useOverviewData';

// `findingId`, when given, is the redaction the review opens at.
type OpenDocument = (id: string, fileType: string, findingId?: string) => void;

interface Props {
  onOpenDocument: OpenDocument;
}

export function SensitiveDataView({ onOpenDocument }: Props) {
  const { t } = useTranslation();
  const { entities, documents, loading } = useOverviewData();
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState(ALL);
  const [sort, setSort] = useState<SortState>(INITIAL_SORT);

  const figures = useMemo(() => summaryFigures(entities, documents), [entities, documents]);
  const breakdown = useMemo(() => categoryBreakdown(entities), [entities]);
  const rows = useMemo(
    () => visibleRows(entities, filter, search, sort),
    [entities, filter, search, sort],
  );

  let table: React.ReactNode;
  if (loading) {
    table = <div className="muted">{t('entities.loading')}</div>;
  } else if (rows.length === 0) {
    table = (
      <div className="muted overview-empty" data-testid="entities-empty">
        {t(entities.length === 0 ? 'entities.emptyNoData' : 'entities.emptyNoMatch')}
      </div>
    );
  } else {
    table = (
      <EntityTable
        rows={rows}
        total={entities.length}
        sort={sort}
        onSort={(key) => setSort((s) => nextSort(s, key))}
        onOpenDocument={onOpenDocument}
      />
    );
  }

  return (
    <div className="view-scroll">
      <div className="column column-widest" data-testid="entities-view">
        <div>
          <h1 className="view-title">{t('entities.title')}</h1>
          <p className="muted overview-subtitle">{t('entities.subtitle')}</p>
        </div>

        <div className="figures">
          <Figure
            name="documents"
            value={figures.documentsProcessed}
            label={t('entities.documentsProcessed')}
            color="#111827"
          />
          <Figure
            name="unique"
            value={figures.uniqueEntities}
            label={t('entities.uniqueEntities')}
            color="#2563EB"
          />
          <Figure
            name="occurrences"
            value={figures.totalOccurrences}
            label={t('entities.totalOccurrences')}
            color="#D97706"
          />
          <Figure
            name="high-risk"
            value={figures.highRiskItems}
            label={t('entities.highRiskItems')}
            color="#DC2626"
          />
        </div>

        {breakdown.length > 0 && (
          <section className="card" data-testid="category-breakdown">
            <h2 className="card-title">{t('entities.categoryBreakdown')}</h2>
            <div className="filter-chips">
              {breakdown.map(({ category, occurrences }) => (
                <button
                  key={category}
                  type="button"
                  className={`filter-chip${filter === category ? ' filter-chip-active' : ''}`}
                  data-category={category}
                  aria-pressed={filter === category}
                  onClick={() => setFilter((f) => toggleFilter(f, category))}
                >
                  <span className="category-dot" style={{ background: categoryColor(category) }} />
                  {categoryLabel(category, t)} ({occurrences})
                </button>
              ))}
              {filter !== ALL && (
                <button
                  type="button"
                  className="filter-chip filter-chip-clear"
                  data-testid="clear-filter"
                  onClick={() => setFilter(ALL)}
                >
                  {t('entities.clearFilter')}
                </button>
              )}
            </div>
          </section>
        )}

        <section className="card">
          <SearchField
            testId="entities-search"
            placeholder={t('entities.searchEntities')}
            value={search}
            onChange={setSearch}
          />
          {table}
        </section>

        {documents.length > 0 && (
          <RecentDocuments documents={documents} onOpenDocument={onOpenDocument} />
        )}
      </div>
    </div>
  );
}

function Figure({
  name,
  value,
  label,
  color,
}: {
  name: string;
  value: number;
  label: string;
  color: string;
}) {
  return (
    <div className="card figure" data-figure={name}>
      <div className="figure-value" style={{ color }}>
        {value}
      </div>
      <div className="figure-label">{label}</div>
    </div>
  );
}

const COLUMNS: { key: SortKey; label: string; numeric: boolean }[] = [
  { key: 'text', label: 'entities.entity', numeric: false },
  { key: 'category', label: 'entities.category', numeric: false },
  { key: 'occurrences', label: 'entities.occurrences', numeric: true },
  { key: 'documents', label: 'entities.documents', numeric: true },
];

const rowKey = (row: EntityGroup) => `${row.category}\u0000${row.normalized_text}`;

// A row opens (and closes) the list of the documents that hold its text.
function EntityTable({
  rows,
  total,
  sort,
  onSort,
  onOpenDocument,
}: {
  rows: EntityGroup[];
  total: number;
  sort: SortState;
  onSort: (key: SortKey) => void;
  onOpenDocument: OpenDocument;
}) {
  const { t } = useTranslation();
  const [openKey, setOpenKey] = useState<string | null>(null);
  return (
    <>
      <div className="table-scroll">
        <table className="data-table entities-table" data-testid="entities-table">
          <thead>
            <tr>
              {COLUMNS.map(({ key, label, numeric }) => (
                <th
                  key={key}
                  className={numeric ? 'align-right' : undefined}
                  aria-sort={
                    sort.key === key
                      ? sort.direction === 'asc'
                        ? 'ascending'
                        : 'descending'
                      : undefined
                  }
                >
                  <button
                    type="button"
                    className="sort-header"
                    data-sort={key}
                    onClick={() => onSort(key)}
                  >
                    {t(label)}
                    {sortMark(sort, key)}
                  </button>
                </th>
              ))}
              <th>{t('entities.risk')}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => {
              const key = rowKey(row);
              const open = key === openKey;
              return (
                <EntityLines
                  key={key}
                  row={row}
                  open={open}
                  onToggle={() => setOpenKey(open ? null : key)}
                  onOpenDocument={onOpenDocument}
                />
              );
            })}
          </tbody>
        </table>
      </div>
      <div className="muted small" data-testid="entities-showing">
        {t('entities.showing', { shown: rows.length, total })}
      </div>
    </>
  );
}

function EntityLines({
  row,
  open,
  onToggle,
  onOpenDocument,
}: {
  row: EntityGroup;
  open: boolean;
  onToggle: () => void;
  onOpenDocument: OpenDocument;
}) {
  const { t } = useTranslation();
  return (
    <>
      <tr
        className={`entity-row${open ? ' entity-row-open' : ''}`}
        data-testid="entity-row"
        data-category={row.category}
        onClick={onToggle}
      >
        <td className="mono entity-text">
          <button
            type="button"
            className="entity-toggle"
            aria-expanded={open}
            aria-label={t('entities.showDocuments', { text: row.normalized_text })}
            onClick={(e) => {
              e.stopPropagation();
              onToggle();
            }}
          >
            {row.normalized_text}
          </button>
        </td>
        <td>
          <span className="category-cell">
            <span className="category-dot" style={{ background: categoryColor(row.category) }} />
            {categoryLabel(row.category, t)}
          </span>
        </td>
        <td className="align-right">{row.occurrence_count}</td>
        <td className="align-right">{row.document_count}</td>
        <td>
          {isHighRisk(row.category) ? (
            <span className="risk-pill risk-high">{t('entities.riskHigh')}</span>
          ) : (
            <span className="risk-pill risk-normal">{t('entities.riskNormal')}</span>
          )}
        </td>
      </tr>
      {open && (
        <tr className="entity-documents" data-testid="entity-documents">
          <td colSpan={5}>
            <ul className="entity-document-list">
              {row.documents.map((doc) => (
                <li key={doc.id}>
                  <button
                    type="button"
                    className="text-button tone-blue"
                    data-testid="entity-document"
                    data-id={doc.id}
                    onClick={() =>
                      onOpenDocument(doc.id, doc.file_type, doc.firstFinding ?? undefined)
                    }
                  >
                    <span className="one-line" data-user-text>
                      {doc.filename}
                    </span>
                  </button>
                  <span className="muted small">
                    {t('entities.occurrencesIn', { count: doc.occurrences })}
                  </span>
                </li>
              ))}
            </ul>
          </td>
        </tr>
      )}
    </>
  );
}

function RecentDocuments({
  documents,
  onOpenDocument,
}: {
  documents: DocumentRow[];
  onOpenDocument: (id: string, fileType: string) => void;
}) {
  const { t, i18n } = useTranslation();
  return (
    <section className="card" data-testid="recent-documents">
      <h2 className="card-title">{t('entities.recentDocuments')}</h2>
      <ul className="recent-list">
        {documents.slice(0, RECENT_LIMIT).map((doc) => (
          <li key={doc.id}>
            <button
              type="button"
              className="recent-line"
              data-testid="recent-document"
              data-id={doc.id}
              onClick={() => onOpenDocument(doc.id, doc.file_type)}
            >
              <span className="recent-name">
                <span className="one-line">{doc.filename}</span>
                <span className="muted small">{formatDate(doc.created_at, i18n.language)}</span>
              </span>
              <span className="recent-meta">
                <span className="muted small">
                  {t('entities.piiCount', { count: doc.pii_count ?? 0 })}
                </span>
                <span className="status-badge" style={recentStatusColors(doc.status)}>
                  {t(`status.${doc.status}`)}
                </span>
              </span>
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
