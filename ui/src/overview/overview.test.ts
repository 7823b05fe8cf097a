import { describe, expect, it } from 'vitest';
import type { DocumentRow, EntitySummary } from '../api/types';
import { documentRow } from '../testing/setup';
import {
  ALL,
  categoryBreakdown,
  filterRows,
  INITIAL_SORT,
  nextSort,
  recentStatusColors,
  sortMark,
  sortRows,
  type SortState,
  summaryFigures,
  toggleFilter,
  visibleRows,
} from './overview';

const entity = (
  normalized_text: string,
  category: string,
  occurrence_count: number,
  document_count = 1,
): EntitySummary => ({ normalized_text, category, occurrence_count, document_count });

const doc = (id: string): DocumentRow =>
  documentRow(id, { pii_count: 0, created_at: '2026-01-01T00:00:00+00:00' });

// Backend order: most frequent first, ties in whatever order the database gave.
const rows = [
  entity('maria silva', 'PersonName', 7, 3),
  entity('123-45-6789', 'SocialSecurityNumber', 4, 1),
  entity('acme ltda', 'CompanyName', 4, 2),
  entity('de89370400440532013000', 'IBAN', 4, 2),
  entity('ana@example.com', 'Email', 2, 2),
  entity('Ana Souza', 'PersonName', 1, 1),
  entity('4111111111111111', 'CreditCard', 1, 1),
];

const texts = (list: EntitySummary[]) => list.map((r) => r.normalized_text);

describe('summary figures', () => {
  it('count documents, rows, occurrences and high-risk occurrences', () => {
    expect(summaryFigures(rows, [doc('a'), doc('b')])).toEqual({
      documentsProcessed: 2,
      uniqueEntities: 7,
      totalOccurrences: 23,
      highRiskItems: 4 + 4 + 1,
    });
  });

  it('are zero with nothing loaded', () => {
    expect(summaryFigures([], [])).toEqual({
      documentsProcessed: 0,
      uniqueEntities: 0,
      totalOccurrences: 0,
      highRiskItems: 0,
    });
  });

  it('count every high-risk category and nothing else', () => {
    const high = [
      'SocialSecurityNumber',
      'CreditCard',
      'BankAccount',
      'PassportNumber',
      'DriversLicense',
      'IBAN',
      'MedicalRecordNumber',
    ];
    const normal = ['TaxId', 'NationalId', 'PersonName', 'Unknown', 'iban'];
    const all = [...high, ...normal].map((c, i) => entity(`v${i}`, c, 10 + i));
    const expected = high.reduce((sum, _, i) => sum + 10 + i, 0);
    expect(summaryFigures(all, []).highRiskItems).toBe(expected);
  });
});

describe('category breakdown', () => {
  it('sums occurrences per category in character-code order', () => {
    const list = [...rows, entity('x', 'bank', 5), entity('y', 'Zeta', 1)];
    expect(categoryBreakdown(list)).toEqual([
      { category: 'CompanyName', occurrences: 4 },
      { category: 'CreditCard', occurrences: 1 },
      { category: 'Email', occurrences: 2 },
      { category: 'IBAN', occurrences: 4 },
      { category: 'PersonName', occurrences: 8 },
      { category: 'SocialSecurityNumber', occurrences: 4 },
      { category: 'Zeta', occurrences: 1 },
      // Lower case sorts after every upper-case letter by character code.
      { category: 'bank', occurrences: 5 },
    ]);
    expect(categoryBreakdown([])).toEqual([]);
  });

  it('toggles the filter on the same chip and switches on another', () => {
    expect(toggleFilter(ALL, 'Email')).toBe('Email');
    expect(toggleFilter('Email', 'Email')).toBe(ALL);
    expect(toggleFilter('Email', 'IBAN')).toBe('IBAN');
  });
});

describe('filtering', () => {
  it.each([
    { filter: ALL, search: '', want: texts(rows) },
    { filter: 'PersonName', search: '', want: ['maria silva', 'Ana Souza'] },
    { filter: ALL, search: 'ANA', want: ['ana@example.com', 'Ana Souza'] },
    { filter: 'PersonName', search: 'ana', want: ['Ana Souza'] },
    { filter: 'Email', search: 'silva', want: [] },
    { filter: 'Nothing', search: '', want: [] },
    { filter: ALL, search: '45-6', want: ['123-45-6789'] },
  ])('category $filter and search "$search"', ({ filter, search, want }) => {
    expect(texts(filterRows(rows, filter, search))).toEqual(want);
  });
});

describe('sorting', () => {
  const sorted = (sort: SortState, list = rows) => texts(sortRows(list, sort));

  it('keeps backend order among equal counts in both directions', () => {
    expect(sorted({ key: 'occurrences', direction: 'desc' })).toEqual([
      'maria silva',
      '123-45-6789',
      'acme ltda',
      'de89370400440532013000',
      'ana@example.com',
      'Ana Souza',
      '4111111111111111',
    ]);
    expect(sorted({ key: 'occurrences', direction: 'asc' })).toEqual([
      'Ana Souza',
      '4111111111111111',
      'ana@example.com',
      '123-45-6789',
      'acme ltda',
      'de89370400440532013000',
      'maria silva',
    ]);
  });

  it('sorts by document count with ties in backend order', () => {
    expect(sorted({ key: 'documents', direction: 'desc' })).toEqual([
      'maria silva',
      'acme ltda',
      'de89370400440532013000',
      'ana@example.com',
      '123-45-6789',
      'Ana Souza',
      '4111111111111111',
    ]);
    expect(sorted({ key: 'documents', direction: 'asc' })).toEqual([
      '123-45-6789',
      'Ana Souza',
      '4111111111111111',
      'acme ltda',
      'de89370400440532013000',
      'ana@example.com',
      'maria silva',
    ]);
  });

  it('compares text and category by locale, not by character code', () => {
    const list = [entity('b', 'Zeta', 1), entity('Á', 'alpha', 1), entity('a', 'Beta', 1)];
    expect(sorted({ key: 'text', direction: 'asc' }, list)).toEqual(['a', 'Á', 'b']);
    expect(sorted({ key: 'text', direction: 'desc' }, list)).toEqual(['b', 'Á', 'a']);
    expect(sorted({ key: 'category', direction: 'asc' }, list)).toEqual(['Á', 'a', 'b']);
    expect(sorted({ key: 'category', direction: 'desc' }, list)).toEqual(['b', 'a', 'Á']);
  });

  it('keeps equal categories in backend order', () => {
    const list = [entity('z', 'Email', 1), entity('a', 'Email', 9), entity('m', 'Date', 1)];
    expect(sorted({ key: 'category', direction: 'asc' }, list)).toEqual(['m', 'z', 'a']);
    expect(sorted({ key: 'category', direction: 'desc' }, list)).toEqual(['z', 'a', 'm']);
  });

  it('leaves its input untouched', () => {
    const copy = [...rows];
    sortRows(rows, { key: 'text', direction: 'asc' });
    expect(rows).toEqual(copy);
  });

  it('applies filter and search before sorting', () => {
    const shown = visibleRows(rows, 'PersonName', 'a', { key: 'text', direction: 'asc' });
    expect(texts(shown)).toEqual(['Ana Souza', 'maria silva']);
  });
});

describe('sort headers', () => {
  it('start on occurrences, descending', () => {
    expect(INITIAL_SORT).toEqual({ key: 'occurrences', direction: 'desc' });
  });

  it('reverse the current key and start another one descending', () => {
    let sort: SortState = { key: 'occurrences', direction: 'asc' };
    sort = nextSort(sort, 'occurrences');
    expect(sort).toEqual({ key: 'occurrences', direction: 'desc' });
    sort = nextSort(sort, 'documents');
    expect(sort).toEqual({ key: 'documents', direction: 'desc' });
    sort = nextSort(sort, 'documents');
    expect(sort).toEqual({ key: 'documents', direction: 'asc' });
    sort = nextSort(sort, 'text');
    expect(sort).toEqual({ key: 'text', direction: 'desc' });
  });

  it('mark only the current key', () => {
    const sort: SortState = { key: 'text', direction: 'asc' };
    expect(sortMark(sort, 'text')).toBe(' ▲');
    expect(sortMark({ ...sort, direction: 'desc' }, 'text')).toBe(' ▼');
    expect(sortMark(sort, 'category')).toBe('');
  });
});

describe('recent document pill', () => {
  it.each([
    { status: 'complete', background: '#DCFCE7' },
    { status: 'review', background: '#DBEAFE' },
    { status: 'processing', background: '#FEF9C3' },
    { status: 'archived', background: '#FEF9C3' },
    { status: 'constructor', background: '#FEF9C3' },
  ])('$status', ({ status, background }) => {
    expect(recentStatusColors(status).background).toBe(background);
  });
});
