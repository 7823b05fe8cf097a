import type { RedactionRow } from '../api/types';

export interface CategoryGroup {
  category: string;
  rows: RedactionRow[];
}

// One group per category, in the order the categories first occur; rows keep list order.
export function groupByCategory(rows: RedactionRow[]): CategoryGroup[] {
  const groups = new Map<string, RedactionRow[]>();
  for (const r of rows) {
    const group = groups.get(r.category);
    if (group) group.push(r);
    else groups.set(r.category, [r]);
  }
  return [...groups].map(([category, list]) => ({ category, rows: list }));
}

// The first `limit` rows of the groups, in list order: a long document's list is drawn a batch
// at a time, as it is scrolled, so opening it does not wait for thousands of rows. A group cut
// short keeps its header; groups past the limit are left out until they are reached.
export function firstRows(groups: CategoryGroup[], limit: number): CategoryGroup[] {
  const out: CategoryGroup[] = [];
  let left = Math.max(limit, 0);
  for (const g of groups) {
    if (left === 0) break;
    out.push(g.rows.length <= left ? g : { ...g, rows: g.rows.slice(0, left) });
    left -= Math.min(g.rows.length, left);
  }
  return out;
}

export interface StatusCounts {
  total: number;
  pending: number;
  approved: number;
  rejected: number;
}

export function countStatuses(rows: RedactionRow[]): StatusCounts {
  let pending = 0;
  let approved = 0;
  let rejected = 0;
  for (const r of rows) {
    if (r.status === 'pending') pending++;
    else if (r.status === 'approved') approved++;
    else if (r.status === 'rejected') rejected++;
  }
  return { total: rows.length, pending, approved, rejected };
}

export function confidenceText(confidence: number): string {
  return `${Math.round(confidence * 100)}%`;
}
