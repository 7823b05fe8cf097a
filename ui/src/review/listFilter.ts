import type { RedactionRow } from '../api/types';

// What the list shows: one category or all (''), one status or all (''), and rows whose text
// or label holds the typed text in any case.
export interface ListFilter {
  category: string;
  status: string;
  text: string;
}

export const NO_FILTER: ListFilter = { category: '', status: '', text: '' };

export function filterRows(rows: RedactionRow[], filter: ListFilter): RedactionRow[] {
  const needle = filter.text.trim().toLocaleLowerCase();
  return rows.filter(
    (r) =>
      (filter.category === '' || r.category === filter.category) &&
      (filter.status === '' || r.status === filter.status) &&
      (needle === '' ||
        r.original_text.toLocaleLowerCase().includes(needle) ||
        r.replacement.toLocaleLowerCase().includes(needle)),
  );
}

export function isFiltered(filter: ListFilter): boolean {
  return filter.category !== '' || filter.status !== '' || filter.text.trim() !== '';
}
