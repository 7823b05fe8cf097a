import type { DocumentRow, EntityRow, EntitySummary, RedactionRow } from '../api/types';

// Categories whose exposure does the most harm: national, tax and social security identifiers
// (CPF, CNPJ, SSN, NIF, ...), identity papers, card and bank account numbers, IBANs and health
// record numbers. Everything else counts as normal risk.
export const HIGH_RISK_CATEGORIES: readonly string[] = [
  'SocialSecurityNumber',
  'NationalId',
  'TaxId',
  'PassportNumber',
  'DriversLicense',
  'CreditCard',
  'BankAccount',
  'IBAN',
  'MedicalRecordNumber',
];

export const isHighRisk = (category: string) => HIGH_RISK_CATEGORIES.includes(category);

// Scanned documents; one still being read (or one that failed) has not been processed.
export const isProcessed = (document: Pick<DocumentRow, 'status'>) =>
  document.status === 'review' || document.status === 'complete';

// A document that holds a group's text, with the first place it occurs there (a redaction id,
// so the review can open at it).
export interface EntityDocument {
  id: string;
  filename: string;
  file_type: string;
  occurrences: number;
  firstFinding: string | null;
}

export interface EntityGroup extends EntitySummary {
  documents: EntityDocument[];
}

export interface DocumentFindings {
  document: DocumentRow;
  entities: EntityRow[];
  redactions: RedactionRow[];
}

const placeOf = (r: { page: number; start_offset: number; end_offset: number; category: string }) =>
  `${r.page}\u0000${r.start_offset}\u0000${r.end_offset}\u0000${r.category}`;

const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

// The overview's rows: the findings of every document grouped by text and category, leaving out
// each one whose redaction was rejected (a false positive is no sensitive data). Most frequent
// first, then by text and category, so the order is the same on every load.
export function groupFindings(loads: DocumentFindings[]): EntityGroup[] {
  const groups = new Map<string, EntityGroup>();
  for (const { document, entities, redactions } of loads) {
    const decided = new Map(redactions.map((r) => [placeOf(r), r]));
    const ordered = [...entities].sort(
      (a, b) => a.page - b.page || a.start_offset - b.start_offset,
    );
    for (const entity of ordered) {
      const redaction = decided.get(placeOf(entity));
      if (redaction?.status === 'rejected') continue;
      const key = `${entity.category}\u0000${entity.normalized_text}`;
      let group = groups.get(key);
      if (!group) {
        group = {
          normalized_text: entity.normalized_text,
          category: entity.category,
          occurrence_count: 0,
          document_count: 0,
          documents: [],
        };
        groups.set(key, group);
      }
      group.occurrence_count++;
      let holder = group.documents.find((d) => d.id === document.id);
      if (!holder) {
        holder = {
          id: document.id,
          filename: document.filename,
          file_type: document.file_type,
          occurrences: 0,
          firstFinding: redaction?.id ?? null,
        };
        group.documents.push(holder);
        group.document_count++;
      }
      holder.occurrences++;
    }
  }
  return [...groups.values()].sort(
    (a, b) =>
      b.occurrence_count - a.occurrence_count ||
      byCodeUnits(a.normalized_text, b.normalized_text) ||
      byCodeUnits(a.category, b.category),
  );
}

export const ALL = 'all';
export type SortKey = 'text' | 'category' | 'occurrences' | 'documents';
export type SortDirection = 'asc' | 'desc';
export interface SortState {
  key: SortKey;
  direction: SortDirection;
}
export const INITIAL_SORT: SortState = { key: 'occurrences', direction: 'desc' };

export const RECENT_LIMIT = 10;
// The history is read in pages of this many documents.
export const DOCUMENTS_LIMIT = 100;

export interface Figures {
  documentsProcessed: number;
  uniqueEntities: number;
  totalOccurrences: number;
  highRiskItems: number;
}

// Always over everything loaded: the filter and the search narrow the table, not the figures.
export function summaryFigures(
  entities: EntitySummary[],
  documents: Pick<DocumentRow, 'status'>[],
): Figures {
  let total = 0;
  let highRisk = 0;
  for (const row of entities) {
    total += row.occurrence_count;
    if (isHighRisk(row.category)) highRisk += row.occurrence_count;
  }
  return {
    documentsProcessed: documents.filter(isProcessed).length,
    uniqueEntities: entities.length,
    totalOccurrences: total,
    highRiskItems: highRisk,
  };
}

export interface CategoryTotal {
  category: string;
  occurrences: number;
}

// Ordered by character codes, not by locale, so the chips keep one order in every language.
export function categoryBreakdown(entities: EntitySummary[]): CategoryTotal[] {
  const sums = new Map<string, number>();
  for (const row of entities) {
    sums.set(row.category, (sums.get(row.category) ?? 0) + row.occurrence_count);
  }
  return [...sums.keys()]
    .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0))
    .map((category) => ({ category, occurrences: sums.get(category)! }));
}

// Clicking the active chip again drops the filter.
export const toggleFilter = (current: string, category: string) =>
  current === category ? ALL : category;

export function filterRows<T extends EntitySummary>(
  entities: T[],
  filter: string,
  search: string,
): T[] {
  const needle = search.toLowerCase();
  return entities.filter(
    (row) =>
      (filter === ALL || row.category === filter) &&
      (needle === '' || row.normalized_text.toLowerCase().includes(needle)),
  );
}

const compareBy: Record<SortKey, (a: EntitySummary, b: EntitySummary) => number> = {
  text: (a, b) => a.normalized_text.localeCompare(b.normalized_text),
  category: (a, b) => a.category.localeCompare(b.category),
  occurrences: (a, b) => a.occurrence_count - b.occurrence_count,
  documents: (a, b) => a.document_count - b.document_count,
};

// The direction flips the comparison rather than reversing the result, so rows that compare
// equal keep the backend's order either way.
export function sortRows<T extends EntitySummary>(rows: T[], sort: SortState): T[] {
  const sign = sort.direction === 'asc' ? 1 : -1;
  const compare = compareBy[sort.key];
  return [...rows].sort((a, b) => sign * compare(a, b));
}

export function visibleRows<T extends EntitySummary>(
  entities: T[],
  filter: string,
  search: string,
  sort: SortState,
): T[] {
  return sortRows(filterRows(entities, filter, search), sort);
}

export function nextSort(current: SortState, clicked: SortKey): SortState {
  if (current.key === clicked) {
    return { key: clicked, direction: current.direction === 'asc' ? 'desc' : 'asc' };
  }
  return { key: clicked, direction: 'desc' };
}

export function sortMark(sort: SortState, key: SortKey): string {
  if (sort.key !== key) return '';
  return sort.direction === 'asc' ? ' ▲' : ' ▼';
}

const recentColors: Record<string, { background: string; color: string }> = {
  complete: { background: '#DCFCE7', color: '#15803D' },
  review: { background: '#DBEAFE', color: '#1D4ED8' },
};
const recentOtherColors = { background: '#FEF9C3', color: '#A16207' };

// Unlike the status badge, any status other than complete or review reads as still in work.
export function recentStatusColors(status: string) {
  return Object.hasOwn(recentColors, status) ? recentColors[status] : recentOtherColors;
}
