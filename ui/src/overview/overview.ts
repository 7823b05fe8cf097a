import type { DocumentRow, EntitySummary } from '../api/types';

// Categories whose exposure does the most harm; everything else counts as normal risk.
export const HIGH_RISK_CATEGORIES: readonly string[] = [
  'SocialSecurityNumber',
  'CreditCard',
  'BankAccount',
  'PassportNumber',
  'DriversLicense',
  'IBAN',
  'MedicalRecordNumber',
];

export const isHighRisk = (category: string) => HIGH_RISK_CATEGORIES.includes(category);

export const ALL = 'all';
export type SortKey = 'text' | 'category' | 'occurrences' | 'documents';
export type SortDirection = 'asc' | 'desc';
export interface SortState {
  key: SortKey;
  direction: SortDirection;
}
export const INITIAL_SORT: SortState = { key: 'occurrences', direction: 'desc' };

export const RECENT_LIMIT = 10;
export const DOCUMENTS_LIMIT = 100;

export interface Figures {
  documentsProcessed: number;
  uniqueEntities: number;
  totalOccurrences: number;
  highRiskItems: number;
}

// Always over everything loaded: the filter and the search narrow the table, not the figures.
export function summaryFigures(entities: EntitySummary[], documents: DocumentRow[]): Figures {
  let total = 0;
  let highRisk = 0;
  for (const row of entities) {
    total += row.occurrence_count;
    if (isHighRisk(row.category)) highRisk += row.occurrence_count;
  }
  return {
    documentsProcessed: documents.length,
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

export function filterRows(
  entities: EntitySummary[],
  filter: string,
  search: string,
): EntitySummary[] {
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
export function sortRows(rows: EntitySummary[], sort: SortState): EntitySummary[] {
  const sign = sort.direction === 'asc' ? 1 : -1;
  const compare = compareBy[sort.key];
  return [...rows].sort((a, b) => sign * compare(a, b));
}

export function visibleRows(
  entities: EntitySummary[],
  filter: string,
  search: string,
  sort: SortState,
): EntitySummary[] {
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
