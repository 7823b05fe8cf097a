import { useCallback, useEffect, useRef, useState } from 'react';
import { deleteDocument } from '../api/commands';
import type { DocumentRow } from '../api/types';
import { loadHistory } from './rules';

export interface HistoryList {
  documents: DocumentRow[];
  search: string;
  loading: boolean;
  setSearch: (text: string) => void;
  /** Resolves true once the backend has deleted the document. */
  remove: (id: string) => Promise<boolean>;
}

export function useHistoryList(): HistoryList {
  const [documents, setDocuments] = useState<DocumentRow[]>([]);
  const [search, setSearch] = useState('');
  const [loading, setLoading] = useState(true);
  // Every keystroke starts a load and answers may come back out of order; only the answer to
  // the latest text may replace the list, or it would show the results of an older search.
  const latest = useRef(0);

  useEffect(() => {
    const ticket = ++latest.current;
    loadHistory(search)
      .then((rows) => {
        if (ticket === latest.current) setDocuments(rows);
      })
      .catch((e) => console.error('Failed to load history:', e))
      .finally(() => {
        if (ticket === latest.current) setLoading(false);
      });
  }, [search]);

  // Loading is marked together with the text, so the list never shows as settled for a text
  // whose answer has not arrived.
  const changeSearch = useCallback(
    (text: string) => {
      if (text === search) return;
      setSearch(text);
      setLoading(true);
    },
    [search],
  );

  // The row goes only once the backend confirms; a failed delete leaves it in place.
  const remove = useCallback(async (id: string) => {
    try {
      await deleteDocument(id);
    } catch {
      return false;
    }
    setDocuments((rows) => rows.filter((row) => row.id !== id));
    return true;
  }, []);

  return { documents, search, loading, setSearch: changeSearch, remove };
}
