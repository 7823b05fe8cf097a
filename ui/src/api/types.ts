// Records as the backend sends them: row records keep their snake_case column names.

export interface DocumentRow {
  id: string;
  filename: string;
  file_type: string;
  file_hash: string;
  page_count: number | null;
  original_path: string;
  clean_path: string | null;
  status: string;
  pii_count: number | null;
  created_at: string;
  completed_at: string | null;
}

export interface RedactionRow {
  id: string;
  document_id: string;
  page: number;
  start_offset: number;
  end_offset: number;
  original_text: string;
  replacement: string;
  category: string;
  detection_layer: string;
  confidence: number;
  status: string;
  reviewed_at: string | null;
  // Set when the finding stands in a part of the document outside its pages ("footnote",
  // "properties", a PDF's "bookmarks", ...), with the part's number where there are several.
  part?: string;
  part_number?: number | null;
  // Set when the finding was read by OCR from a page's picture: the engine's confidence, 0 to
  // 100, in the least sure of its words.
  ocrConfidence?: number;
  // A mark drawn over part of a page: [left, top, right, bottom] in points from the page's
  // top-left corner. It is removed as drawn and has no text of its own.
  area: [number, number, number, number] | null;
  // A mark on a picture of a DOCX: the picture's number in the document (DocxPicture.index).
  // The picture is removed whole and the mark has no text of its own.
  picture?: number | null;
}

// One text the document's findings hold, as the backend matches it: how many places of the
// document hold it, and which findings.
export interface OccurrenceGroup {
  text: string;
  count: number;
  ids: string[];
}

// One place a search found: page, byte offsets into the page text, and the text there.
export interface SearchHit {
  page: number;
  start_offset: number;
  end_offset: number;
  text: string;
}

export interface OccurrenceDecision {
  found: number;
  updated: number;
  added: number;
}

// One finding as the overview counts it; it shares page, offsets and category with the
// redaction that holds the review's decision on it.
export interface EntityRow {
  id: string;
  document_id: string;
  original_text: string;
  normalized_text: string;
  category: string;
  page: number;
  start_offset: number;
  end_offset: number;
  confidence: number;
  detection_layer: string;
  created_at: string;
}

export interface EntitySummary {
  normalized_text: string;
  category: string;
  occurrence_count: number;
  document_count: number;
}

export interface ModelStatus {
  available: boolean;
  enabled: boolean;
  downloading: boolean;
  downloadProgress: number;
  loaded: boolean;
  device: string;
  // Why the last download failed ({code, message}, as a failed command says it), or null.
  downloadError?: { code: string; message: string; detail?: string } | null;
}

// One page of the backend's page model: its size in points (the visible page, rotation and
// crop applied), its text, and for a PDF the box of every character (left, top, right, bottom
// in points from the top-left corner, four numbers each) beside the UTF-8 byte offset where the
// character starts in the text. A DOCX page has text only.
export interface PageModel {
  page: number;
  pageCount: number;
  width: number;
  height: number;
  hasTextLayer: boolean;
  // The text was read from the page's picture by OCR (a scanned page).
  ocr?: boolean;
  text: string;
  offsets: number[];
  boxes: number[];
  // A model page that stands for a part of the document (its body, a header, a footnote, a
  // PDF's bookmarks): its name and number; null on a page of a PDF.
  part?: string | null;
  partNumber?: number | null;
  // Asked for with the first page: every page's size and whether it has text.
  outline?: PageOutline[];
  // False when the outline was asked for early and knows only the pages' sizes.
  outlineComplete?: boolean;
  // A DOCX part's paragraphs, at byte offsets into `text`; absent on a PDF's pages.
  blocks?: TextBlock[];
  // The pictures a DOCX part shows; absent when it shows none.
  pictures?: DocxPicture[];
}

// A picture of a DOCX part: its number in the document (what a mark names), the block it stands
// in (null: before the first) at byte offset `at` of the text, its size on the page (EMU) and of
// its media (pixels, 0 when unknown), what a reader is told it shows, and the picture itself as a
// data address when the browser can draw its format (null otherwise).
export interface DocxPicture {
  index: number;
  // The XML entry that shows it and the relationship it is drawn through.
  entry: string;
  rel: string;
  at: number;
  block: number | null;
  media: string;
  format: string;
  widthEmu: number;
  heightEmu: number;
  widthPx: number;
  heightPx: number;
  alt: string;
  title: string;
  src: string | null;
}

// A paragraph of a DOCX part: bytes [start, end) of the page text without its line feed, the
// table cell ([table, row, cell]) or text box it stands in, and its bold and italic stretches.
export interface TextBlock {
  start: number;
  end: number;
  cell: [number, number, number] | null;
  box: number | null;
  styled: { start: number; end: number; bold: boolean; italic: boolean }[];
}

export interface PageOutline {
  width: number;
  height: number;
  hasTextLayer: boolean;
  ocr: boolean;
  // Set on a model page that stands for a part of the document (see PageModel).
  part?: string | null;
  partNumber?: number | null;
  // A DOCX body that shows pictures and holds no text.
  onlyPictures?: boolean;
}

// A rectangle on a page in points from its top-left corner.
export interface AreaBox {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export type ExportMode = 'black_bar' | 'text_replace';
