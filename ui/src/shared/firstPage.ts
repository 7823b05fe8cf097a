import { getPageModel } from '../api/commands';
import type { PageModel } from '../api/types';

// A PDF just stored is opened in the review next, where it is first scanned and its first page
// asked for early (beside the scan). That ask is sent as soon as the file is stored, while the
// review is still being shown; the review takes it once. Only the last one is kept.
let waiting: { id: string; language: string; page: Promise<PageModel> } | null = null;

export function askFirstPageEarly(id: string, language: string): void {
  const page = getPageModel(id, 0, true, true, language);
  // Its failure is met by the review, which then shows it.
  page.catch(() => undefined);
  waiting = { id, language, page };
}

// The first page of a document with every page's outline, asked for early in `language`.
export function firstPageEarly(id: string, language: string): Promise<PageModel> {
  const asked = waiting;
  if (asked && asked.id === id && asked.language === language) {
    waiting = null;
    return asked.page;
  }
  return getPageModel(id, 0, true, true, language);
}
