import { useCallback, useEffect, useState } from 'react';
import { bulkApprove as bulkApproveCommand, getRedactions, updateRedaction } from '../api/commands';
import type { RedactionRow } from '../api/types';

export interface RedactionsStore {
  redactions: RedactionRow[];
  loading: boolean;
  selectedId: string | null;
  selected: RedactionRow | null;
  setSelectedId: (id: string | null) => void;
  reload: () => Promise<void>;
  updateRedaction: (id: string, status: string, replacement?: string) => Promise<void>;
  bulkApprove: (category?: string) => Promise<void>;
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
}

// The redactions of the current document, shared by the viewer and the sidebar. Changes are
// applied locally only after the backend accepted them. The list remembers whose rows it holds,
// so a late reply about another document never shows under the current one.
export function useRedactions(documentId: string | null): RedactionsStore {
  const [loaded, setLoaded] = useState<Loaded>({ documentId: null, rows: [] });
  const [loading, setLoading] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const redactions = loaded.documentId === documentId ? loaded.rows : [];

  const reload = useCallback(async () => {
    if (!documentId) return;
    setLoading(true);
    try {
      const rows = await getRedactions(documentId);
      setLoaded({ documentId, rows });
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
  };
}
