import type { OccurrenceGroup, RedactionRow } from '../api/types';

// Where a finding's text stands, as the backend counts it: every place in the document that
// holds the same text (any case, across line breaks), and the findings that hold it.
export interface Occurrence {
  count: number;
  ids: string[];
}

export function indexOccurrences(groups: OccurrenceGroup[]): Map<string, Occurrence> {
  const index = new Map<string, Occurrence>();
  for (const g of groups) {
    const occurrence = { count: g.count, ids: g.ids };
    for (const id of g.ids) index.set(id, occurrence);
  }
  return index;
}

// The places a finding covers: those of its text, and at least its own (a finding marked
// inside a word is found by no search, yet it covers where it stands).
export function placesOf(index: Map<string, Occurrence>, id: string): number {
  return Math.max(index.get(id)?.count ?? 1, 1);
}

// How many places a decision on every occurrence would still change. An approval adds a
// finding where none stands and approves the others; a rejection only takes back findings,
// since a place without one is kept anyway.
export function stillToDecide(
  index: Map<string, Occurrence>,
  rows: RedactionRow[],
  id: string,
  status: 'approved' | 'rejected',
): number {
  const occurrence = index.get(id);
  if (!occurrence) return 0;
  const byId = new Map(rows.map((r) => [r.id, r]));
  const siblings = occurrence.ids.map((x) => byId.get(x)).filter((r) => r !== undefined);
  const other = siblings.filter((r) => r.status !== status).length;
  if (status === 'rejected') return other;
  return Math.max(occurrence.count - siblings.length, 0) + other;
}
