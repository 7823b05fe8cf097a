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
