import type { PageModel, PageOutline, RedactionRow } from '../api/types';

// The pages nothing can be found on (0-based): a PDF's pages without text, which only marks
// drawn by hand can clean, and a DOCX body that is only pictures (a pasted scan).
export function pagesWithoutText(outline: PageOutline[]): number[] {
  return outline.flatMap((p, i) => (p.onlyPictures || !(p.hasTextLayer || p.part) ? [i] : []));
}

// A box on a page in points, origin at the top-left of the visible page.
export interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

// A page model with what the review derives from it once: where each character's bytes start
// in the JavaScript string (UTF-16 index).
export interface IndexedPage {
  model: PageModel;
  units: number[];
  // UTF-16 index of every UTF-8 character boundary, by byte offset order.
  boundaryBytes: number[];
  boundaryUnits: number[];
}

function utf8Length(codePoint: number): number {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  if (codePoint < 0x10000) return 3;
  return 4;
}

export function indexPage(model: PageModel): IndexedPage {
  const boundaryBytes: number[] = [];
  const boundaryUnits: number[] = [];
  let b = 0;
  let u = 0;
  for (const ch of model.text) {
    boundaryBytes.push(b);
    boundaryUnits.push(u);
    b += utf8Length(ch.codePointAt(0)!);
    u += ch.length;
  }
  boundaryBytes.push(b);
  boundaryUnits.push(u);
  const page = { model, units: [] as number[], boundaryBytes, boundaryUnits };
  page.units = model.offsets.map((offset) => unitOfByte(page, offset));
  return page;
}

// The UTF-16 index of a UTF-8 byte offset into the page text, or -1 when the offset is not a
// character boundary.
export function unitOfByte(page: Omit<IndexedPage, 'units'>, byte: number): number {
  const { boundaryBytes: bytes, boundaryUnits: units } = page;
  let lo = 0;
  let hi = bytes.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (bytes[mid] === byte) return units[mid];
    if (bytes[mid] < byte) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

export function byteOfUnit(page: IndexedPage, unit: number): number {
  const { boundaryBytes: bytes, boundaryUnits: units } = page;
  let lo = 0;
  let hi = units.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (units[mid] <= unit) lo = mid;
    else hi = mid - 1;
  }
  return bytes[lo] ?? 0;
}

const boxOf = (model: PageModel, i: number): Box => ({
  x0: model.boxes[4 * i],
  y0: model.boxes[4 * i + 1],
  x1: model.boxes[4 * i + 2],
  y1: model.boxes[4 * i + 3],
});

const unite = (a: Box, b: Box): Box => ({
  x0: Math.min(a.x0, b.x0),
  y0: Math.min(a.y0, b.y0),
  x1: Math.max(a.x1, b.x1),
  y1: Math.max(a.y1, b.y1),
});

const isBlank = (c: string | undefined) => c === ' ' || c === '\t' || c === '\n' || c === '\r';

// Two characters share a line when no line feed of the text lies between them and their boxes
// share some height, as the export decides it; or, on a page turned a quarter, where lines run
// down the page, when their boxes span the same width (the export gives each such character a
// box of its own, which covers the same characters).
function sameLine(page: IndexedPage, a: number, b: number): boolean {
  const feed = page.model.text.indexOf('\n', page.units[a]);
  if (feed >= 0 && feed < page.units[b]) return false;
  const boxA = boxOf(page.model, a);
  const boxB = boxOf(page.model, b);
  if (Math.min(boxA.y1, boxB.y1) > Math.max(boxA.y0, boxB.y0)) return true;
  return Math.abs(boxA.x0 - boxB.x0) < 0.5 && Math.abs(boxA.x1 - boxB.x1) < 0.5;
}

// First character whose byte offset is at least `byte`.
function firstCharAt(model: PageModel, byte: number): number {
  let lo = 0;
  let hi = model.offsets.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (model.offsets[mid] < byte) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// One box per line that characters of the byte range [start, end) sit on, each the union of
// those characters' boxes; white space does not widen a box. These are the boxes an export
// removes for a finding at these offsets.
export function boxesOfRange(page: IndexedPage, start: number, end: number): Box[] {
  const { model } = page;
  const boxes: Box[] = [];
  let previous = -1;
  for (let i = firstCharAt(model, start); i < model.offsets.length && model.offsets[i] < end; i++) {
    if (isBlank(model.text[page.units[i]])) continue;
    if (previous >= 0 && sameLine(page, previous, i)) {
      boxes[boxes.length - 1] = unite(boxes[boxes.length - 1], boxOf(model, i));
    } else {
      boxes.push(boxOf(model, i));
    }
    previous = i;
  }
  return boxes;
}

// Texts compare as matching does: case and white space do not matter.
const folded = (s: string) => s.toLowerCase().replace(/\s+/g, '');

// Where a redaction lies in the page text, in UTF-16 indices: at its stored byte offsets when
// the text there reads as its text, else at the first place the text occurs (any case), else
// nowhere. Rows stored before the page model existed may point into another page text.
export function rangeOfRedaction(
  page: IndexedPage,
  r: Pick<RedactionRow, 'start_offset' | 'end_offset' | 'original_text'>,
): { start: number; end: number } | null {
  const text = page.model.text;
  if (r.start_offset >= 0 && r.end_offset > r.start_offset) {
    const start = unitOfByte(page, r.start_offset);
    const end = unitOfByte(page, r.end_offset);
    if (start >= 0 && end >= 0 && folded(text.slice(start, end)) === folded(r.original_text)) {
      return { start, end };
    }
  }
  if (!r.original_text) return null;
  const at = text.toLowerCase().indexOf(r.original_text.toLowerCase());
  return at < 0 ? null : { start: at, end: at + r.original_text.length };
}

// The boxes of a redaction on its page: an area drawn by hand is its own box; a finding in the
// text has its characters' boxes (none on a page without them).
export function boxesOfRedaction(page: IndexedPage, r: RedactionRow): Box[] {
  if (r.area) return [areaBox(r.area)];
  const range = rangeOfRedaction(page, r);
  if (!range) return [];
  return boxesOfRange(page, byteOfUnit(page, range.start), byteOfUnit(page, range.end));
}

// A piece of the page text for the selectable text layer: a word with the white space after
// it, placed over the word's characters. Concatenated, the runs give the page text from its
// first character on.
export interface TextRun {
  start: number;
  end: number;
  box: Box;
}

export function textRuns(page: IndexedPage): TextRun[] {
  const { model } = page;
  const runs: TextRun[] = [];
  const n = model.offsets.length;
  let first = 0;
  for (let i = 0; i < n; i++) {
    const blank = isBlank(model.text[page.units[i]]);
    const next = i + 1;
    const ends =
      next === n || !sameLine(page, i, next) || (blank && !isBlank(model.text[page.units[next]]));
    if (!ends) continue;
    let box: Box | null = null;
    for (let k = first; k <= i; k++) {
      if (isBlank(model.text[page.units[k]])) continue;
      box = box ? unite(box, boxOf(model, k)) : boxOf(model, k);
    }
    runs.push({
      start: page.units[first],
      end: next === n ? model.text.length : page.units[next],
      box: box ?? boxOf(model, first),
    });
    first = next;
  }
  return runs;
}

// A line of a page without geometry (DOCX) cut where findings begin and end, so each finding
// is drawn over its own characters, and where bold or italic begins and ends: every piece with
// the ids of the findings covering it and its style.
export interface TextPiece {
  start: number;
  end: number;
  ids: string[];
  bold?: boolean;
  italic?: boolean;
}

export interface StyledRange {
  start: number;
  end: number;
  bold: boolean;
  italic: boolean;
}

export function linePieces(
  lineStart: number,
  lineEnd: number,
  ranges: { id: string; start: number; end: number }[],
  styled: StyledRange[] = [],
): TextPiece[] {
  const inside = ranges.filter((r) => r.start < lineEnd && r.end > lineStart);
  const styles = styled.filter((r) => r.start < lineEnd && r.end > lineStart);
  const cuts = new Set([lineStart, lineEnd]);
  for (const r of [...inside, ...styles]) {
    cuts.add(Math.max(r.start, lineStart));
    cuts.add(Math.min(r.end, lineEnd));
  }
  const sorted = [...cuts].sort((a, b) => a - b);
  const pieces: TextPiece[] = [];
  for (let k = 0; k + 1 < sorted.length; k++) {
    const [start, end] = [sorted[k], sorted[k + 1]];
    const ids = inside.filter((r) => r.start <= start && r.end >= end).map((r) => r.id);
    const style = styles.find((r) => r.start <= start && r.end >= end);
    pieces.push(
      style ? { start, end, ids, bold: style.bold, italic: style.italic } : { start, end, ids },
    );
  }
  return pieces;
}

export const areaBox = ([x0, y0, x1, y1]: [number, number, number, number]): Box => ({
  x0,
  y0,
  x1,
  y1,
});

// A selection widened to whole words of the page text: a drag that starts or ends inside a word
// marks the word, never a piece of it that the person could not see apart.
export function snapToWords(
  text: string,
  start: number,
  end: number,
): { start: number; end: number } {
  const inWord = (i: number) => i >= 0 && i < text.length && !/\s/.test(text[i]);
  while (start < end && !inWord(start)) start++;
  while (end > start && !inWord(end - 1)) end--;
  if (start === end) return { start, end };
  while (inWord(start - 1)) start--;
  while (inWord(end)) end++;
  return { start, end };
}

// The rectangle a drag from one point to another draws, in points of the page, kept on the page.
export function dragArea(
  from: { x: number; y: number },
  to: { x: number; y: number },
  page: { width: number; height: number },
): Box {
  const clamp = (v: number, max: number) => Math.min(Math.max(v, 0), max);
  return {
    x0: clamp(Math.min(from.x, to.x), page.width),
    y0: clamp(Math.min(from.y, to.y), page.height),
    x1: clamp(Math.max(from.x, to.x), page.width),
    y1: clamp(Math.max(from.y, to.y), page.height),
  };
}

// A drag shorter than this (in points) either way is a click, not an area.
export const MIN_AREA = 3;

export const isArea = (b: Box) => b.x1 - b.x0 >= MIN_AREA && b.y1 - b.y0 >= MIN_AREA;
