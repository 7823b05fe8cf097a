import { describe, expect, it } from 'vitest';
import { createI18n, LANGUAGE_STORAGE_KEY } from '../i18n';
import type { RedactionRow } from '../api/types';
import { applyProgressEvent, NO_PROGRESS, scanIndicatorText } from './scanStatus';
import { confidenceText, countStatuses, firstRows, groupByCategory } from './sidebarModel';
import { approvePending } from './useRedactions';

const row = (id: string, category: string, status: string): RedactionRow => ({
  id,
  document_id: 'd',
  page: 0,
  start_offset: 0,
  end_offset: 1,
  original_text: id,
  replacement: '',
  category,
  detection_layer: 'regex',
  confidence: 0.5,
  status,
  reviewed_at: null,
  area: null,
});

const rows = [
  row('a', 'Email', 'pending'),
  row('b', 'PersonName', 'approved'),
  row('c', 'Email', 'rejected'),
  row('d', 'Date', 'pending'),
  row('e', 'PersonName', 'pending'),
];

describe('sidebar grouping and counts', () => {
  it('groups by first occurrence of the category and keeps list order', () => {
    expect(groupByCategory(rows).map((g) => [g.category, g.rows.map((r) => r.id)])).toEqual([
      ['Email', ['a', 'c']],
      ['PersonName', ['b', 'e']],
      ['Date', ['d']],
    ]);
    expect(groupByCategory([])).toEqual([]);
  });

  it('counts all rows, pending and approved', () => {
    expect(countStatuses(rows)).toEqual({ total: 5, pending: 3, approved: 1, rejected: 1 });
  });

  it.each([
    [undefined, ['approved', 'approved', 'rejected', 'approved', 'approved']],
    ['Email', ['approved', 'approved', 'rejected', 'pending', 'pending']],
    ['Nope', ['pending', 'approved', 'rejected', 'pending', 'pending']],
  ])('approves only pending rows of category %s', (category, statuses) => {
    expect(approvePending(rows, category).map((r) => r.status)).toEqual(statuses);
  });

  it.each([
    [0.855, '86%'],
    [1, '100%'],
    [0, '0%'],
  ])('shows confidence %f as %s', (c, text) => expect(confidenceText(c)).toBe(text));
});

describe('scan indicator', () => {
  const scan = (page: number, totalPages: number, llmActive: boolean) =>
    applyProgressEvent(
      NO_PROGRESS,
      'scan-progress',
      { documentId: 'd', page, totalPages, llmActive },
      'd',
    );
  const llm = (state: typeof NO_PROGRESS, phase: string, tokensGenerated = 0) =>
    applyProgressEvent(state, 'llm-progress', { documentId: 'd', phase, tokensGenerated }, 'd');

  it.each([
    ['no progress yet', NO_PROGRESS, 'Scanning for PII...'],
    [
      'reading the file',
      applyProgressEvent(
        NO_PROGRESS,
        'scan-progress',
        { documentId: 'd', page: 4, totalPages: 9, llmActive: false, phase: 'extract' },
        'd',
      ),
      'Reading pages... (5/9)',
    ],
    ['without AI', scan(0, 3, false), 'Scanning for PII... (1/3)'],
    ['AI active, no AI report yet', scan(1, 3, true), 'Scanning for PII... (2/3 · AI)'],
    ['AI phase', llm(scan(1, 3, true), 'chunk 2/5'), 'Scanning for PII... (2/3 · AI: chunk 2/5)'],
    ['AI finished', llm(scan(1, 3, true), 'done'), 'Scanning for PII... (2/3 · AI: done)'],
    [
      'AI phase unknown',
      llm(scan(1, 3, true), 'warming'),
      'Scanning for PII... (2/3 · AI: warming)',
    ],
    [
      'AI generating',
      llm(scan(2, 3, true), 'generating', 42),
      'Scanning for PII... (3/3 · AI: generating (42 tokens))',
    ],
    ['AI report while AI is off', llm(scan(0, 2, false), 'chunk 1/1'), 'Scanning for PII... (1/2)'],
    [
      'next page drops the AI part',
      applyProgressEvent(
        llm(scan(0, 3, true), 'chunk 1/2'),
        'scan-progress',
        { documentId: 'd', page: 1, totalPages: 3, llmActive: true },
        'd',
      ),
      'Scanning for PII... (2/3 · AI)',
    ],
    [
      'events of another document are ignored',
      applyProgressEvent(
        scan(0, 3, false),
        'scan-progress',
        { documentId: 'x', page: 2, totalPages: 9, llmActive: true },
        'd',
      ),
      'Scanning for PII... (1/3)',
    ],
  ])('%s', async (_, state, expected) => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en');
    const i18n = await createI18n();
    expect(scanIndicatorText(i18n.t, state.scan, state.llm)).toBe(expected);
  });

  it.each([
    ['pt', 'Procurando dados pessoais... (2/3 · IA: trecho 2/5)'],
    ['es', 'Buscando datos personales... (2/3 · IA: fragmento 2/5)'],
  ])('speaks %s', async (language, expected) => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
    const i18n = await createI18n();
    const state = llm(scan(1, 3, true), 'chunk 2/5');
    expect(scanIndicatorText(i18n.t, state.scan, state.llm)).toBe(expected);
  });
});

describe('a long list drawn a batch at a time', () => {
  const groups = [
    { category: 'A', rows: ['a1', 'a2', 'a3'].map((id) => row(id, 'A', 'pending')) },
    { category: 'B', rows: ['b1', 'b2'].map((id) => row(id, 'B', 'pending')) },
    { category: 'C', rows: ['c1'].map((id) => row(id, 'C', 'pending')) },
  ];
  it.each([
    [0, []],
    [2, [['A', 'a1 a2']]],
    [3, [['A', 'a1 a2 a3']]],
    [
      4,
      [
        ['A', 'a1 a2 a3'],
        ['B', 'b1'],
      ],
    ],
    [
      6,
      [
        ['A', 'a1 a2 a3'],
        ['B', 'b1 b2'],
        ['C', 'c1'],
      ],
    ],
    [
      99,
      [
        ['A', 'a1 a2 a3'],
        ['B', 'b1 b2'],
        ['C', 'c1'],
      ],
    ],
  ])('the first %i rows keep list order and group headers', (limit, expected) => {
    expect(
      firstRows(groups, limit).map((g) => [g.category, g.rows.map((r) => r.id).join(' ')]),
    ).toEqual(expected);
  });
});
