import { documentFile, invoke, uploadFile } from '@bridge';
import type {
  AreaBox,
  DocumentRow,
  EntityRow,
  EntitySummary,
  ModelStatus,
  ExportMode,
  OccurrenceDecision,
  OccurrenceGroup,
  PageModel,
  RedactionRow,
  SearchHit,
} from './types';

// One wrapper per backend command the interface uses. Wrappers add no logic: a failed command
// rejects with the backend's error (a CommandError: its code and English text) unchanged.
const call = <T>(command: string, args: Record<string, unknown> = {}) => invoke<T>(command, args);

export const uploadDocument = (filePath: string, pageCount: number) =>
  call<string>('upload_document', { filePath, pageCount });

// A picked or dropped file (a browser's, without a path); resolves to the new document's id.
export const uploadDocumentFile = (file: File) => uploadFile(file);

export const getDocument = (id: string) => call<DocumentRow>('get_document', { id });

// The original file's bytes, for drawing its pages.
export const getDocumentFile = (id: string) => documentFile(id);

// Scans the stored document from the backend's own reading of it; resolves to the number of
// findings. A file that cannot be read marks the document failed and rejects with the reason.
// The settings' jurisdiction and sensitivity choose the pattern packs and the lowest confidence
// a scan keeps; `language`, the interface's, is the one scanned pages are read in first. A PDF
// that needs a password is opened with the one the person gave.
export const scanDocument = (
  id: string,
  settings: { jurisdiction: string; sensitivity: number; language?: string } = {
    jurisdiction: 'global',
    sensitivity: 0,
  },
  opening: { password?: string } = {},
) => call<number>('scan_document', { id, ...settings, ...opening });

// With `outline`, the reply also holds every page's size and whether it has text.
// `early`: do not wait for a scan reading the model (the outline is then as far as it is known);
// a scanned page is then read in `language`, as the scan reads it.
export const getPageModel = (
  id: string,
  page: number,
  outline = false,
  early = false,
  language?: string,
) =>
  call<PageModel>('get_page_model', {
    id,
    page,
    ...(outline ? { outline } : {}),
    ...(early ? { early, ...(language === undefined ? {} : { language }) } : {}),
  });

// A PDF page drawn by the backend `width` pixels wide: a JPEG data URL and its size in pixels.
export const getPageImage = (
  id: string,
  page: number,
  width: number,
  opening: { password?: string } = {},
) =>
  call<{ image: string; width: number; height: number }>('get_page_image', {
    id,
    page,
    width,
    ...opening,
  });

// A mark made by hand is approved at once: the person chose it. Its replacement is left to the
// export, which labels it in the person's language.
export const addManualRedaction = (
  documentId: string,
  page: number,
  startOffset: number,
  endOffset: number,
  originalText: string,
  category: string,
) =>
  call<string>('add_manual_redaction', {
    documentId,
    page,
    startOffset,
    endOffset,
    originalText,
    replacement: '',
    category,
    status: 'approved',
  });

// An area drawn over a page (a picture, a signature, a scanned page): removed as drawn.
export const addManualArea = (documentId: string, page: number, area: AreaBox, category: string) =>
  call<string>('add_manual_redaction', {
    documentId,
    page,
    area,
    replacement: '',
    category,
    status: 'approved',
  });

// A picture of a DOCX (a signature scan, a photo of an ID): blanked in the clean copy.
export const addManualPicture = (
  documentId: string,
  page: number,
  picture: number,
  category: string,
) =>
  call<string>('add_manual_redaction', {
    documentId,
    page,
    picture,
    replacement: '',
    category,
    status: 'approved',
  });

export const getRedactions = (documentId: string) =>
  call<RedactionRow[]>('get_redactions', { documentId });

export const updateRedaction = (id: string, status: string, replacement?: string) =>
  call<null>(
    'update_redaction',
    replacement === undefined ? { id, status } : { id, status, replacement },
  );

export const bulkApprove = (documentId: string, category?: string) =>
  call<null>('bulk_approve', category === undefined ? { documentId } : { documentId, category });

// Every place of the document that holds the text (or, with `regex`, matches the pattern).
export const findInDocument = (documentId: string, text: string, regex: boolean) =>
  call<SearchHit[]>('find_in_document', { documentId, text, regex });

export const getOccurrences = (documentId: string) =>
  call<OccurrenceGroup[]>('get_occurrences', { documentId });

// Decides every place the text stands; an approval adds findings of the category where none
// stands.
export const decideOccurrences = (
  documentId: string,
  text: string,
  regex: boolean,
  status: 'approved' | 'rejected',
  category: string,
  replacement?: string,
) =>
  call<OccurrenceDecision>('decide_occurrences', {
    documentId,
    text,
    regex,
    status,
    category,
    ...(replacement === undefined ? {} : { replacement }),
  });

// The backend removes every occurrence of every approved text and checks the copy before it
// keeps it; `flatten` turns the redacted pages of a PDF into images as well, and `searchable`
// lays the words read by OCR that were kept over scanned pages as invisible text.
// `labels` gives each category's label in the person's language; a replacement the person wrote
// is kept as written.
// `opening` carries the password of a PDF that needs one.
export const exportClean = (
  id: string,
  redactionMode: ExportMode,
  flatten: boolean,
  labels: Record<string, string>,
  searchable = false,
  opening: { password?: string } = {},
) =>
  call<string>('export_clean', {
    id,
    redactionMode,
    labels,
    ...(flatten ? { flatten } : {}),
    ...(searchable ? { searchable } : {}),
    ...opening,
  });

export const openFile = (path: string) => call<null>('open_file', { path });

export const getHistory = (offset: number, limit: number) =>
  call<DocumentRow[]>('get_history', { offset, limit });

export const searchHistory = (query: string) => call<DocumentRow[]>('search_history', { query });

export const deleteDocument = (id: string) => call<null>('delete_document', { id });

// The documents stored before from the same file (the same SHA-256) as document `id`.
export const findSameFile = (id: string) => call<DocumentRow[]>('find_same_file', { id });

export const getEntitySummary = () => call<EntitySummary[]>('get_entity_summary');

export const getDocumentEntities = (documentId: string) =>
  call<EntityRow[]>('get_document_entities', { documentId });

export const resetAppData = () => call<null>('reset_app_data');

export const llmStatus = () => call<ModelStatus>('llm_status');

export const llmDownloadModel = () => call<null>('llm_download_model');

export const llmLoadModel = () => call<null>('llm_load_model');

export const llmSetEnabled = (enabled: boolean) => call<null>('llm_set_enabled', { enabled });
