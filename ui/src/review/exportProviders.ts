import type { PageImageData, RedactionRect, RedactionRow } from '../api/types';
import type { PdfDocument } from './pdf';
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
  const size = Math.min(0.85 * rect.height, 14 * f);
  ctx.fillStyle = '#666666';
  ctx.font = `${size}px Helvetica, Arial, sans-serif`;
  ctx.textBaseline = 'alphabetic';
  ctx.fillText(label, rect.x + 1, rect.y + rect.height - 2, Math.max(rect.width - 1, 1));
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
        paintCover(
          ctx,
          { x: s.x * f, y: s.y * f, width: s.width * f, height: s.height * f },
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
