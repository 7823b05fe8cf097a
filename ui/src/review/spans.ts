import type { RedactionRow } from '../api/types';

// One run of text on a laid-out page.
export interface TextSpan {
  text: string;
  // Top-left corner and size in page display pixels (origin top-left, y downwards).
  x: number;
  y: number;
  width: number;
  height: number;
  // Bottom-left corner and size in PDF user space (points, y upwards); 0 for DOCX pages.
  pdfX: number;
  pdfY: number;
  pdfWidth: number;
  pdfHeight: number;
  // Where the span's text starts in the page text (UTF-16 index).
  start: number;
}

export interface PageData {
  pageNum: number;
  textSpans: TextSpan[];
  width: number;
  height: number;
  scale: number;
  // The page text exactly as it was sent to the scan; findings' byte offsets point into it.
  text: string;
}

export interface SpanMatch {
  redaction: RedactionRow;
  rects: TextSpan[];
}

// Builds the page text from its pieces in order: text runs and line ends. A run's span records
// where its text starts, so a finding's offsets lead back to the runs it covers.
export class PageTextBuilder {
  private parts: string[] = [];
  private length = 0;

  get position(): number {
    return this.length;
  }

  add(text: string): number {
    const start = this.length;
    this.parts.push(text);
    this.length += text.length;
    return start;
  }

  text(): string {
    return this.parts.join('');
  }
}

function utf8Length(codePoint: number): number {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  if (codePoint < 0x10000) return 3;
  return 4;
}

// Byte offset (UTF-8) of every character boundary of a text, with the UTF-16 index it
// corresponds to. Offsets inside a character have no entry.
interface BoundaryIndex {
  bytes: number[];
  units: number[];
}

const boundaryCache = new Map<string, BoundaryIndex>();

function boundaries(text: string): BoundaryIndex {
  const cached = boundaryCache.get(text);
  if (cached) return cached;
  const bytes: number[] = [];
  const units: number[] = [];
  let b = 0;
  let u = 0;
  for (const ch of text) {
    bytes.push(b);
    units.push(u);
    b += utf8Length(ch.codePointAt(0)!);
    u += ch.length;
  }
  bytes.push(b);
  units.push(u);
  const index = { bytes, units };
  // Pages are few and their texts long-lived; a small bound keeps this from growing unchecked.
  if (boundaryCache.size > 256) boundaryCache.clear();
  boundaryCache.set(text, index);
  return index;
}

// The UTF-16 index of a UTF-8 byte offset, or -1 when the offset is not a character boundary
// of the text.
export function unitIndexOfByteOffset(text: string, byteOffset: number): number {
  const { bytes, units } = boundaries(text);
  let lo = 0;
  let hi = bytes.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (bytes[mid] === byteOffset) return units[mid];
    if (bytes[mid] < byteOffset) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

export function byteOffsetOfUnitIndex(text: string, index: number): number {
  return new TextEncoder().encode(text.slice(0, index)).length;
}

// Spans whose text overlaps the page-text range [from, to), in page order.
function spansInRange(spans: TextSpan[], from: number, to: number): TextSpan[] {
  return spans.filter((s) => s.start < to && s.start + s.text.length > from);
}

// The spans a redaction covers, found by its stored byte offsets: null when the page text at
// those offsets is not the redaction's text.
function spansByOffsets(page: PageData, r: RedactionRow): TextSpan[] | null {
  if (r.start_offset < 0 || r.end_offset <= r.start_offset) return null;
  const from = unitIndexOfByteOffset(page.text, r.start_offset);
  const to = unitIndexOfByteOffset(page.text, r.end_offset);
  if (from < 0 || to < 0 || page.text.slice(from, to) !== r.original_text) return null;
  return spansInRange(page.textSpans, from, to);
}

// The spans of the first occurrence of the text: in the page text, else in the run texts
// joined with nothing (a selection across lines may come without the line feed).
function spansByFirstOccurrence(page: PageData, text: string): TextSpan[] {
  const at = page.text.indexOf(text);
  if (at >= 0) return spansInRange(page.textSpans, at, at + text.length);
  const owners: number[] = [];
  page.textSpans.forEach((s, i) => {
    for (let k = 0; k < s.text.length; k++) owners.push(i);
  });
  const joined = page.textSpans.map((s) => s.text).join('');
  const found = joined.indexOf(text);
  if (found < 0) return [];
  const seen = new Set<number>();
  for (let k = found; k < found + text.length && k < owners.length; k++) seen.add(owners[k]);
  return [...seen].sort((a, b) => a - b).map((i) => page.textSpans[i]);
}

// Maps each redaction that is not rejected to the spans it covers on this page. A redaction is
// placed by its own stored offsets, so two findings of the same text land on their two places;
// only when the text at those offsets is not its text (a manual redaction without a position,
// or a page laid out differently from the one scanned) is its first occurrence used.
export function mapRedactionsToSpans(page: PageData, redactions: RedactionRow[]): SpanMatch[] {
  const matches: SpanMatch[] = [];
  for (const redaction of redactions) {
    if (redaction.status === 'rejected') continue;
    const text = redaction.original_text;
    const rects = text
      ? (spansByOffsets(page, redaction) ?? spansByFirstOccurrence(page, text))
      : [];
    matches.push({ redaction, rects });
  }
  return matches;
}

// Where a text chosen on the page lies, as byte offsets into the page text: at the hinted
// position when the page text there is that text, else at its first occurrence; -1 and 0
// when it is not on the page.
export function locateText(
  page: PageData,
  text: string,
  hint?: number,
): { startOffset: number; endOffset: number } {
  let at = -1;
  if (hint !== undefined && hint >= 0 && page.text.startsWith(text, hint)) at = hint;
  if (at < 0) at = page.text.indexOf(text);
  if (at < 0) return { startOffset: -1, endOffset: 0 };
  const startOffset = byteOffsetOfUnitIndex(page.text, at);
  return {
    startOffset,
    endOffset: startOffset + new TextEncoder().encode(text).length,
  };
}
