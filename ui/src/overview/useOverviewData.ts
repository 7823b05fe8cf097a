import { useEffect, useState } from 'react';
import { getDocumentEntities, getHistory, getRedactions } from '../api/commands';
import type { DocumentRow } from '../api/types';
import {
  type DocumentFindings,
  DOCUMENTS_LIMIT,
  type EntityGroup,
  groupFindings,
  isProcessed,
} from './overview';

export interface OverviewData {
  entities: EntityGroup[];
  documents: DocumentRow[];
  loading: boolean;
}

// Every stored document, page by page, newest first.
async function allDocuments(): Promise<DocumentRow[]> {
  const all: DocumentRow[] = [];
  for (;;) {
    const page = await getHistory(all.length, DOCUMENTS_LIMIT);
    all.push(...page);
    if (page.length < DOCUMENTS_LIMIT) return all;
  }
}

// A few documents at a time: enough to hide the round trips, few enough not to flood the
// backend's thread pool in the browser.
const PARALLEL_LOADS = 4;

// The findings and decisions of every processed document. The decisions are needed because
// the summary the backend keeps counts rejected findings too.
async function findingsOf(documents: DocumentRow[]): Promise<DocumentFindings[]> {
  const processed = documents.filter(isProcessed);
  // Kept in the history's order, newest first, whatever order the answers come in.
  const loads: DocumentFindings[] = new Array(processed.length);
  let next = 0;
  const worker = async () => {
    while (next < processed.length) {
      const index = next++;
      const document = processed[index];
      const [entities, redactions] = await Promise.all([
        getDocumentEntities(document.id),
        getRedactions(document.id),
      ]);
      loads[index] = { document, entities, redactions };
    }
  };
  await Promise.all(Array.from({ length: PARALLEL_LOADS }, worker));
  return loads;
}

// Everything comes in one go: when any call fails nothing is kept, so the figures never mix
// fresh lists with missing ones.
export function useOverviewData(): OverviewData {
  const [data, setData] = useState<Omit<OverviewData, 'loading'>>({
    entities: [],
    documents: [],
  });
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    allDocuments()
      .then(async (documents) => ({
        documents,
        entities: groupFindings(await findingsOf(documents)),
      }))
      .then((next) => {
        if (live) setData(next);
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
