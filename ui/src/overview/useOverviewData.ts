import { useEffect, useState } from 'react';
import { getEntitySummary, getHistory } from '../api/commands';
import type { DocumentRow, EntitySummary } from '../api/types';
import { DOCUMENTS_LIMIT } from './overview';

export interface OverviewData {
  entities: EntitySummary[];
  documents: DocumentRow[];
  loading: boolean;
}

// Both lists come in one go: when either call fails neither is kept, so the figures never mix
// a fresh list with a missing one.
export function useOverviewData(): OverviewData {
  const [data, setData] = useState<Omit<OverviewData, 'loading'>>({
    entities: [],
    documents: [],
  });
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    Promise.all([getEntitySummary(), getHistory(0, DOCUMENTS_LIMIT)])
      .then(([entities, documents]) => {
        if (live) setData({ entities, documents });
      })
      .catch((e) => console.error('Failed to load entity data:', e))
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, []);

  return { ...data, loading };
}
