import { useCallback, useEffect, useState } from 'react';
import {
  bulkApprove as bulkApproveCommand,
  decideOccurrences,
  getOccurrences,
  getRedactions,
  updateRedaction,
} from '../api/commands';
import type { RedactionRow } from '../api/types';
import { indexOccurrences, type Occurrence } from './occurrences';

export interface RedactionsStore {
  redactions: RedactionRow[];
  loading: boolean;
  selectedId: string | null;
  selected: RedactionRow | null;
  setSelectedId: (id: string | null) => void;
  reload: () => Promise<void>;
  updateRedaction: (id: string, status: string, replacement?: string) => Promise<void>;
  bulkApprove: (category?: string) => Promise<void>;
  // Where each finding's text stands (by finding id).
  occurrences: Map<string, Occurrence>;
  // Decides the finding and every other place its text stands.
  decideAll: (id: string, status: 'approved' | 'rejected', replacement?: string) => Promise<void>;
  // Approves every place that holds the text (or matches the pattern) as the category;
  // resolves to the number of places, and rejects with the backend's error.
  findAndRedact: (text: string, regex: boolean, category: string) => Promise<number>;
}

// The rows after a bulk approval: pending rows of the category (of every category when none
// is given) become approved, as the backend does it.
export function approvePending(rows: RedactionRow[], category?: string): RedactionRow[] {
  return rows.map((r) =>
    r.status === 'pending' && (category === undefined || r.category === category)
      ? { ...r, status: 'approved' }
      : r,
  );
}

interface Loaded {
  documentId: string | null;
  rows: RedactionRow[];
  occurrences: Map<string, Occurrence>;
}

const NONE = new Map<string, Occurrence>();

// The redactions of the current document, shared by the viewer and the sidebar. Changes are
// applied locally only after the backend accepted them. The list remembers whose rows it holds,
// so a late reply about another document never shows under the current one.
export function useRedactions(documentId: string | null): RedactionsStore {
  const [loaded, setLoaded] = useState<Loaded>({
    documentId: null,
    rows: [],
    occurrences: NONE,
  });
  const [loading, setLoading] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const mine = loaded.documentId === documentId;
  const redactions = mine ? loaded.rows : [];
  const occurrences = mine ? loaded.occurrences : NONE;

  const reload = useCallback(async () => {
    if (!documentId) return;
    setLoading(true);
    try {
      const rows = await getRedactions(documentId);
      // The counts only add to the list: without them each row covers its own place.
      const groups = await getOccurrences(documentId).catch((e: unknown) => {
        console.error('Failed to count occurrences:', e);
        return [];
      });
      setLoaded({ documentId, rows, occurrences: indexOccurrences(groups) });
    } catch (e) {
      console.error('Failed to load redactions:', e);
    } finally {
      setLoading(false);
    }
  }, [documentId]);

  // Fetching from the backend is the external system this effect keeps in step; the loading
  // flag it raises at once is part of that.
  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void reload();
  }, [reload]);

  const edit = (change: (rows: RedactionRow[]) => RedactionRow[]) =>
    setLoaded((l) => ({ ...l, rows: change(l.rows) }));

  const update = useCallback(async (id: string, status: string, replacement?: string) => {
    try {
      await updateRedaction(id, status, replacement);
    } catch {
      return;
    }
    edit((rows) =>
      rows.map((r) =>
        r.id === id
          ? { ...r, status, replacement: replacement === undefined ? r.replacement : replacement }
          : r,
      ),
    );
  }, []);

  const bulkApprove = useCallback(
    async (category?: string) => {
      if (!documentId) return;
      try {
        await bulkApproveCommand(documentId, category);
      } catch {
        return;
      }
      setLoaded((l) =>
        l.documentId === documentId ? { ...l, rows: approvePending(l.rows, category) } : l,
      );
    },
    [documentId],
  );

  const decideAll = useCallback(
    async (id: string, status: 'approved' | 'rejected', replacement?: string) => {
      const row = loaded.rows.find((r) => r.id === id);
      if (!documentId || !row) return;
      try {
        // The row itself first: a finding marked inside a word is found by no search.
        await updateRedaction(id, status, replacement);
        await decideOccurrences(
          documentId,
          row.original_text,
          false,
          status,
          row.category,
          replacement,
        );
      } catch (e) {
        console.error('Failed to decide every occurrence:', e);
      }
      await reload();
    },
    [documentId, loaded.rows, reload],
  );

  const findAndRedact = useCallback(
    async (text: string, regex: boolean, category: string) => {
      if (!documentId) return 0;
      const decided = await decideOccurrences(documentId, text, regex, 'approved', category);
      await reload();
      return decided.found;
    },
    [documentId, reload],
  );

  const selected = redactions.find((r) => r.id === selectedId) ?? null;
  return {
    redactions,
    loading,
    selectedId,
    selected,
    setSelectedId,
    reload,
    updateRedaction: update,
    bulkApprove,
    occurrences,
    decideAll,
    findAndRedact,
  };
}
