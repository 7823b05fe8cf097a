import { type PageData, PageTextBuilder, type TextSpan } from './spans';

export const PDF_SCALE = 1.5;

// What the layout needs of a PDF page viewport: the two conversions between viewport pixels
// and PDF user space (both honour rotation and the crop offset).
export interface ViewportLike {
  width: number;
  height: number;
  convertToViewportPoint(x: number, y: number): number[];
  convertToPdfPoint(x: number, y: number): number[];
}

// A text content item as the PDF library reports it; marked-content entries have no string.
export interface TextItemLike {
  type?: string;
  str?: string;
  transform?: number[];
  width?: number;
  height?: number;
  hasEOL?: boolean;
  fontName?: string;
}

// What the library reports of a font: how far its glyphs reach above and below the baseline, as
// fractions of the font size (descent is negative). Zero when it does not know.
export interface FontStyleLike {
  ascent?: number;
  descent?: number;
}

// For a font whose extent is unknown: tall enough for accents above and descenders below, so a
// cover never leaves the lower part of a glyph readable.
const FALLBACK_ASCENT = 1.0;
const FALLBACK_DESCENT = -0.25;

function verticalExtent(style: FontStyleLike | undefined): [number, number] {
  const ascent = style?.ascent && style.ascent > 0 ? style.ascent : FALLBACK_ASCENT;
  const descent = style?.descent && style.descent < 0 ? style.descent : FALLBACK_DESCENT;
  return [descent, ascent];
}

// Lays out one PDF page from its text items. The page text joins the items with nothing
// between them and ends a line with a line feed wherever the library marks one, also on an
// empty item, so words of adjoining lines stay apart for the line-based rules. A span reaches
// from its font's descent to its ascent: the item's own height starts at the baseline and would
// leave descenders (and the lower part of every covered glyph) outside a cover.
export function layoutPdfPage(
  pageNum: number,
  viewport: ViewportLike,
  items: TextItemLike[],
  styles: Record<string, FontStyleLike> = {},
): PageData {
  const builder = new PageTextBuilder();
  const spans: TextSpan[] = [];
  for (const item of items) {
    const str = item.str;
    if (str) {
      const [, , , , x = 0, y = 0] = item.transform ?? [];
      const w = item.width ?? 0;
      const h = item.height ?? 0;
      const [descent, ascent] = verticalExtent(item.fontName ? styles[item.fontName] : undefined);
      const [x1, y1] = viewport.convertToViewportPoint(x, y + ascent * h);
      const [x2, y2] = viewport.convertToViewportPoint(x + w, y + descent * h);
      const sx = Math.min(x1, x2);
      const sy = Math.min(y1, y2);
      const width = Math.abs(x2 - x1);
      const height = Math.abs(y2 - y1);
      const [p1, q1] = viewport.convertToPdfPoint(sx, sy);
      const [p2, q2] = viewport.convertToPdfPoint(sx + width, sy + height);
      spans.push({
        text: str,
        x: sx,
        y: sy,
        width,
        height,
        pdfX: Math.min(p1, p2),
        pdfY: Math.min(q1, q2),
        pdfWidth: Math.abs(p2 - p1),
        pdfHeight: Math.abs(q2 - q1),
        start: builder.add(str),
      });
    }
    if (item.str !== undefined && item.hasEOL) builder.add('\n');
  }
  return {
    pageNum,
    textSpans: spans,
    width: viewport.width,
    height: viewport.height,
    scale: PDF_SCALE,
    text: builder.text(),
  };
}

const DOCX_TOP = 30;
const DOCX_LINE = 18;

// Lays out one DOCX page text as lines: blank lines keep their space but make no span.
export function layoutDocxPage(index: number, text: string | null | undefined): PageData {
  const pageText = text ?? '';
  const spans: TextSpan[] = [];
  let y = DOCX_TOP;
  let start = 0;
  for (const line of pageText.split('\n')) {
    if (/\S/.test(line)) {
      spans.push({
        text: line,
        x: 40,
        y,
        width: Math.min(line.length * 7.8, 736),
        height: DOCX_LINE,
        pdfX: 0,
        pdfY: 0,
        pdfWidth: 0,
        pdfHeight: 0,
        start,
      });
    }
    y += DOCX_LINE;
    start += line.length + 1;
  }
  return {
    pageNum: index + 1,
    textSpans: spans,
    width: 816,
    height: Math.max(y + DOCX_TOP, 400),
    scale: 1,
    text: pageText,
  };
}
