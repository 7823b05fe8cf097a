import type { PageImageData, RedactionRect, RedactionRow } from '../api/types';
import { type PdfDocument, standardFontBytes } from './pdf';
import { mapRedactionsToSpans, type PageData } from './spans';

const approvedOn = (redactions: RedactionRow[], pageIdx: number) =>
  redactions.filter((r) => r.status === 'approved' && r.page === pageIdx);

// One rectangle per covered span of every approved redaction, in PDF points (zeros for DOCX
// pages). An approved redaction that covers no span yields none.
export function buildRedactionRects(
  pages: PageData[],
  redactions: RedactionRow[],
): RedactionRect[] {
  const rects: RedactionRect[] = [];
  pages.forEach((page, pageIdx) => {
    for (const { redaction, rects: spans } of mapRedactionsToSpans(
      page,
      approvedOn(redactions, pageIdx),
    )) {
      for (const s of spans) {
        const rect: RedactionRect = {
          page: pageIdx,
          x: s.pdfX,
          y: s.pdfY,
          width: s.pdfWidth,
          height: s.pdfHeight,
          category: redaction.category,
        };
        if (redaction.replacement) rect.replacement = redaction.replacement;
        rects.push(rect);
      }
    }
  });
  return rects;
}

export const EXPORT_SCALE = 2;

// Labels are drawn in a font the interface carries, so a clean copy looks the same whatever
// fonts the machine has.
const LABEL_FONT = 'VeldraLabel';
const labelFontAt = (size: number) => `${size}px ${LABEL_FONT}, Helvetica, Arial, sans-serif`;
let labelFont: Promise<void> | null = null;

function loadLabelFont(): Promise<void> {
  labelFont ??= standardFontBytes('LiberationSans-Regular.ttf')
    .then(async (bytes) => {
      if (!bytes || typeof FontFace === 'undefined') return;
      const face = new FontFace(LABEL_FONT, bytes as Uint8Array<ArrayBuffer>);
      await face.load();
      document.fonts.add(face);
    })
    .catch(() => undefined);
  return labelFont;
}

// Glyphs may reach a little past their advance on either side (the tail of a "j" hangs left of
// its origin); a cover is widened by this share of its height so no such stroke stays outside.
const COVER_SIDE_MARGIN = 0.06;

// Paints the cover of one matched span on the export canvas.
export function paintCover(
  ctx: CanvasRenderingContext2D,
  rect: { x: number; y: number; width: number; height: number },
  style: string,
  label: string,
  f: number,
): void {
  if (style !== 'text_replace') {
    ctx.fillStyle = '#000000';
    ctx.fillRect(rect.x, rect.y, rect.width, rect.height);
    return;
  }
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(rect.x, rect.y, rect.width, rect.height);
  // The label is made smaller to fit its box rather than squeezed into it, down to half its
  // size; past that it is squeezed, since it must not spill over the words beside it.
  let size = Math.min(0.75 * rect.height, 14 * f);
  ctx.font = labelFontAt(size);
  const room = Math.max(rect.width - 2, 1);
  const natural = ctx.measureText(label).width;
  if (natural > room) {
    size = Math.max(size * (room / natural), size / 2);
    ctx.font = labelFontAt(size);
  }
  ctx.fillStyle = '#555555';
  ctx.textBaseline = 'middle';
  ctx.fillText(label, rect.x + 1, rect.y + rect.height / 2, room);
}

function jpegBase64(canvas: HTMLCanvasElement): string {
  const url = canvas.toDataURL('image/jpeg', 0.92);
  return url.slice(url.indexOf(',') + 1);
}

// Renders every page with its approved redactions painted over, one after the other, as the
// JPEG images the flat export is made of. The image has no text layer, so what is painted over
// is gone from the clean copy.
export async function renderFlatPages(
  pdf: PdfDocument,
  pages: PageData[],
  redactions: RedactionRow[],
  style: string,
): Promise<PageImageData[]> {
  const images: PageImageData[] = [];
  if (style === 'text_replace') await loadLabelFont();
  for (const [pageIdx, page] of pages.entries()) {
    const pdfPage = await pdf.getPage(page.pageNum);
    const viewport = pdfPage.getViewport({ scale: EXPORT_SCALE });
    const canvas = document.createElement('canvas');
    canvas.width = Math.floor(viewport.width);
    canvas.height = Math.floor(viewport.height);
    const ctx = canvas.getContext('2d')!;
    await pdfPage.render({ canvas, canvasContext: ctx, viewport }).promise;
    const f = EXPORT_SCALE / page.scale;
    for (const { redaction, rects } of mapRedactionsToSpans(
      page,
      approvedOn(redactions, pageIdx),
    )) {
      const label = redaction.replacement || `[${redaction.category}]`;
      for (const s of rects) {
        const margin = COVER_SIDE_MARGIN * s.height;
        paintCover(
          ctx,
          {
            x: (s.x - margin) * f,
            y: s.y * f,
            width: (s.width + 2 * margin) * f,
            height: s.height * f,
          },
          style,
          label,
          f,
        );
      }
    }
    const unit = pdfPage.getViewport({ scale: 1 });
    images.push({
      jpegBase64: jpegBase64(canvas),
      width: canvas.width,
      height: canvas.height,
      pageWidth: unit.width,
      pageHeight: unit.height,
    });
    // Free the pixels now: a long document would otherwise hold every page at once.
    canvas.width = 0;
    canvas.height = 0;
    pdfPage.cleanup();
  }
  return images;
}
