import { describe, expect, it } from 'vitest';
import type { RedactionRow } from '../api/types';
import { type KeyState, type ListView, reviewKey } from './keyboard';
import { filterRows, NO_FILTER } from './listFilter';
import { indexOccurrences, placesOf, stillToDecide } from './occurrences';

const row = (id: string, category: string, status: string, text = id): RedactionRow => ({
  id,
  document_id: 'd',
  page: 0,
  start_offset: 0,
  end_offset: 1,
  original_text: text,
  replacement: `[${category}]`,
  category,
  detection_layer: 'regex',
  confidence: 0.5,
  status,
  reviewed_at: null,
  area: null,
});

describe('occurrences', () => {
  // "Marina Costa" stands in four places and two findings hold it; "ana" is inside a word.
  const rows = [
    row('m1', 'PersonName', 'approved', 'Marina Costa'),
    row('m2', 'PersonName', 'pending', 'MARINA COSTA'),
    row('x', 'Email', 'pending', 'x@y.z'),
    row('w', 'PersonName', 'pending', 'ana'),
  ];
  const index = indexOccurrences([
    { text: 'Marina Costa', count: 4, ids: ['m1', 'm2'] },
    { text: 'x@y.z', count: 1, ids: ['x'] },
    { text: 'ana', count: 0, ids: ['w'] },
  ]);

  it('gives each finding the places of its text, at least its own', () => {
    expect(['m1', 'm2', 'x', 'w', 'unknown'].map((id) => placesOf(index, id))).toEqual([
      4, 4, 1, 1, 1,
    ]);
  });

  it.each([
    // Approving adds the two places without a finding and approves the pending sibling.
    ['m1', 'approved', 3],
    ['m2', 'approved', 3],
    // Rejecting takes back the two findings and adds nothing.
    ['m1', 'rejected', 2],
    ['x', 'approved', 1],
    ['x', 'rejected', 1],
    ['unknown', 'approved', 0],
  ] as const)('counts what deciding every place of %s as %s still changes', (id, status, n) => {
    expect(stillToDecide(index, rows, id, status)).toBe(n);
  });

  it('counts nothing left once every place holds the decision', () => {
    const decided = [
      row('a', 'PersonName', 'approved', 'Ana'),
      row('b', 'PersonName', 'approved', 'ANA'),
    ];
    const both = indexOccurrences([{ text: 'Ana', count: 2, ids: ['a', 'b'] }]);
    expect(stillToDecide(both, decided, 'a', 'approved')).toBe(0);
    expect(stillToDecide(both, decided, 'a', 'rejected')).toBe(2);
  });
});

describe('list filter', () => {
  const rows = [
    row('Ana Lima', 'PersonName', 'pending'),
    row('ana@acme.com', 'Email', 'approved'),
    row('555-1234', 'PhoneNumber', 'rejected'),
    row('Bruno', 'PersonName', 'approved'),
  ];
  it.each([
    [NO_FILTER, ['Ana Lima', 'ana@acme.com', '555-1234', 'Bruno']],
    [{ ...NO_FILTER, category: 'PersonName' }, ['Ana Lima', 'Bruno']],
    [{ ...NO_FILTER, status: 'approved' }, ['ana@acme.com', 'Bruno']],
    [{ ...NO_FILTER, text: '  ANA ' }, ['Ana Lima', 'ana@acme.com']],
    // The label is searched too.
    [{ ...NO_FILTER, text: 'phonenumber' }, ['555-1234']],
    [{ category: 'PersonName', status: 'approved', text: 'ana' }, []],
  ])('%o shows %o', (filter, ids) => {
    expect(filterRows(rows, filter).map((r) => r.id)).toEqual(ids);
  });
});

describe('review keys', () => {
  const statuses: Record<string, string> = { a: 'pending', b: 'rejected', c: 'approved' };
  const view: ListView = { ids: ['a', 'b', 'c'], statusOf: (id) => statuses[id] };
  const start: KeyState = { selectedId: null, help: false };
  // Runs keys from `state` and gives the selection after each and every command sent.
  const press = (keys: string[], state = start, shown = view) => {
    const trail: (string | null)[] = [];
    const commands: unknown[] = [];
    for (const key of keys) {
      const r = reviewKey(state, key, shown);
      state = r.state;
      trail.push(state.selectedId);
      if (r.command) commands.push(r.command);
    }
    return { trail, commands, state };
  };

  it('moves through the list and stops at its ends', () => {
    expect(press(['j', 'j', 'j', 'j', 'k', 'ArrowUp', 'ArrowUp', 'ArrowDown']).trail).toEqual([
      'a',
      'b',
      'c',
      'c',
      'b',
      'a',
      'a',
      'b',
    ]);
    expect(press(['k']).trail).toEqual(['c']);
    expect(press(['j'], start, { ...view, ids: [] }).trail).toEqual([null]);
  });

  it('decides the selected row and moves on to the next', () => {
    const { trail, commands } = press(['a', 'r', 'e', 'o']);
    expect(trail).toEqual(['b', 'c', 'c', 'c']);
    expect(commands).toEqual([
      { kind: 'decide', id: 'a', status: 'approved' },
      { kind: 'decide', id: 'b', status: 'rejected' },
      { kind: 'edit', id: 'c' },
      { kind: 'all', id: 'c', status: 'approved' },
    ]);
  });

  it('gives every occurrence the decision of the row, approval when it has none', () => {
    const on = (id: string) => press(['o'], { selectedId: id, help: false }).commands;
    expect(on('b')).toEqual([{ kind: 'all', id: 'b', status: 'rejected' }]);
    expect(on('a')).toEqual([{ kind: 'all', id: 'a', status: 'approved' }]);
    // A selection the filter hides is not decided: the first row shown is.
    expect(press(['a'], { selectedId: 'gone', help: false }).commands).toEqual([
      { kind: 'decide', id: 'a', status: 'approved' },
    ]);
  });

  it('holds every key while the help is open, and closes it with ? or Escape', () => {
    const opened = press(['?', 'a', 'j', 'x']);
    expect(opened.state.help).toBe(true);
    expect(opened.commands).toEqual([]);
    expect(opened.trail).toEqual([null, null, null, null]);
    expect(press(['?', 'Escape']).state.help).toBe(false);
    expect(press(['?', '?']).state.help).toBe(false);
  });

  it('leaves keys that are not its own to the browser', () => {
    expect(reviewKey(start, 'q', view).handled).toBe(false);
    expect(reviewKey(start, 'a', { ...view, ids: [] }).handled).toBe(false);
    expect(reviewKey(start, 'x', view)).toMatchObject({ command: { kind: 'export' } });
  });
});
