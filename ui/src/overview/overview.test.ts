import { describe, expect, it } from 'vitest';
import type { DocumentRow, EntityRow, EntitySummary, RedactionRow } from '../api/types';
import { documentRow } from '../testing/setup';
import {
  ALL,
  categoryBreakdown,
  filterRows,
  groupFindings,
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
  it('count processed documents, rows, occurrences and high-risk occurrences', () => {
    const unprocessed = ['processing', 'failed', ''].map((status) =>
      documentRow(status, { status }),
    );
    const complete = documentRow('c', { status: 'complete' });
    expect(summaryFigures(rows, [doc('a'), doc('b'), complete, ...unprocessed])).toEqual({
      documentsProcessed: 3,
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
    // CPF and the Portuguese citizen card are national identifiers, CNPJ and NIF tax ones.
    const high = [
      'SocialSecurityNumber',
      'NationalId',
      'TaxId',
      'CreditCard',
      'BankAccount',
      'PassportNumber',
      'DriversLicense',
      'IBAN',
      'MedicalRecordNumber',
    ];
    const normal = ['PersonName', 'CompanyName', 'Date', 'Unknown', 'iban', 'taxid'];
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

describe('grouping of findings', () => {
  // A finding and its redaction share page, offsets and category; `status` is the decision.
  let next = 0;
  const finding = (
    documentId: string,
    text: string,
    category: string,
    page: number,
    start: number,
    status = 'pending',
  ): [EntityRow, RedactionRow] => {
    const place = { document_id: documentId, category, page, start_offset: start };
    const end_offset = start + text.length;
    const id = `r${next++}`;
    return [
      {
        ...place,
        id: `e${id}`,
        end_offset,
        original_text: ` ${text}`,
        normalized_text: text,
        confidence: 1,
        detection_layer: 'regex',
        created_at: '',
      },
      {
        ...place,
        id,
        end_offset,
        original_text: text,
        replacement: '',
        detection_layer: 'regex',
        confidence: 1,
        status,
        reviewed_at: null,
        area: null,
      },
    ];
  };
  const load = (id: string, findings: [EntityRow, RedactionRow][]) => ({
    document: documentRow(id, { filename: `${id}.docx`, file_type: 'docx' }),
    entities: findings.map(([e]) => e),
    redactions: findings.map(([, r]) => r),
  });

  it('counts per text and category across documents, leaving rejected findings out', () => {
    const a = [
      finding('a', 'Maria Silva', 'PersonName', 1, 40),
      finding('a', 'Maria Silva', 'PersonName', 0, 90),
      finding('a', '123.456.789-09', 'NationalId', 0, 10, 'approved'),
      // A false positive: its only occurrence goes, and with it the row.
      finding('a', 'Lorem Ipsum', 'PersonName', 0, 5, 'rejected'),
      // The same text in another category is another row.
      finding('a', 'Maria Silva', 'CompanyName', 2, 0),
    ];
    const b = [
      finding('b', 'Maria Silva', 'PersonName', 0, 3),
      // Rejected here, kept where it was not.
      finding('b', '123.456.789-09', 'NationalId', 0, 50, 'rejected'),
    ];
    const groups = groupFindings([load('a', a), load('b', b)]);
    expect(
      groups.map((g) => [g.normalized_text, g.category, g.occurrence_count, g.document_count]),
    ).toEqual([
      ['Maria Silva', 'PersonName', 3, 2],
      ['123.456.789-09', 'NationalId', 1, 1],
      ['Maria Silva', 'CompanyName', 1, 1],
    ]);
    // Each holder with its count and the first place (page, then offset) the text occurs.
    expect(groups[0].documents).toEqual([
      { id: 'a', filename: 'a.docx', file_type: 'docx', occurrences: 2, firstFinding: a[1][1].id },
      { id: 'b', filename: 'b.docx', file_type: 'docx', occurrences: 1, firstFinding: b[0][1].id },
    ]);
  });

  it('keeps a finding whose redaction is missing or differs in place, with no place to open', () => {
    const [entity, redaction] = finding('a', 'ana@example.com', 'Email', 0, 7, 'rejected');
    const moved = { ...redaction, start_offset: 8 };
    const groups = groupFindings([{ ...load('a', []), entities: [entity], redactions: [moved] }]);
    expect(groups.map((g) => [g.normalized_text, g.occurrence_count])).toEqual([
      ['ana@example.com', 1],
    ]);
    expect(groups[0].documents[0].firstFinding).toBeNull();
  });

  it('orders by count, then text and category by character code', () => {
    const list = load('a', [
      finding('a', 'b', 'Email', 0, 0),
      finding('a', 'a', 'PersonName', 0, 10),
      finding('a', 'a', 'Email', 0, 20),
      finding('a', 'B', 'Email', 0, 30),
      finding('a', 'z', 'Email', 0, 40),
      finding('a', 'z', 'Email', 0, 50),
    ]);
    expect(groupFindings([list]).map((g) => `${g.normalized_text}/${g.category}`)).toEqual([
      'z/Email',
      'B/Email',
      'a/Email',
      'a/PersonName',
      'b/Email',
    ]);
  });
});
