import { getHistory, searchHistory } from '../api/commands';
import type { DocumentRow } from '../api/types';

// The list shows at most this many documents; there is no paging.
export const HISTORY_LIMIT = 50;

// An empty search lists the newest documents; any other text, as typed, goes to the backend's
// file-name search.
export const loadHistory = (search: string): Promise<DocumentRow[]> =>
  search === '' ? getHistory(0, HISTORY_LIMIT) : searchHistory(search);

// Only a document that has been exported has a clean copy to open.
export const hasCleanCopy = (row: Pick<DocumentRow, 'clean_path'>) =>
  typeof row.clean_path === 'string' && row.clean_path !== '';
