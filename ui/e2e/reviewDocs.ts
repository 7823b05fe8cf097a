import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// One piece of a PDF line: its text and whether it is set in the second font. A change of font
// makes the PDF library report the piece as a text item of its own.
export type Piece = string | { text: string; alt: true };
export type Line = Piece[];

const escapePdf = (s: string) => s.replace(/[\\()]/g, (c) => `\\${c}`);

// How a page is shown: turned clockwise by `rotate` degrees, cut to `cropBox` (PDF user space);
// `drawing` is content drawn after the text (shapes a scanner would see as ink but no text).
export interface PageView {
  rotate?: number;
  cropBox?: [number, number, number, number];
  drawing?: string;
}

// A PDF of US letter pages, one line per entry from the top, 14 pt, in Helvetica with
// Times-Roman as the second font. Latin-1 text only. Offsets are computed, so the
// cross-reference table is valid.
export function makePdfPages(pages: Line[][], views: PageView[] = []): Buffer {
  const objects: string[] = [];
  const add = (body: string) => objects.push(body); // the new object's number
  add('<< /Type /Catalog /Pages 2 0 R >>');
  add('PAGES');
  add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>');
  add('<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>');
  const kids: number[] = [];
  for (const [n, lines] of pages.entries()) {
    const view = views[n] ?? {};
    const shown =
      (view.rotate ? ` /Rotate ${view.rotate}` : '') +
      (view.cropBox ? ` /CropBox [${view.cropBox.join(' ')}]` : '');
    let stream = 'BT /F1 14 Tf 72 720 Td 20 TL\n';
    lines.forEach((line, i) => {
      if (i > 0) stream += 'T*\n';
      for (const piece of line) {
        const alt = typeof piece !== 'string';
        const text = alt ? piece.text : piece;
        stream += `/F${alt ? 2 : 1} 14 Tf (${escapePdf(text)}) Tj\n`;
      }
    });
    stream += 'ET';
    if (view.drawing) stream += `\n${view.drawing}`;
    const content = add(
      `<< /Length ${Buffer.byteLength(stream, 'latin1')} >>\nstream\n${stream}\nendstream`,
    );
    kids.push(
      add(
        `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]${shown} /Contents ${content} 0 R ` +
          '/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>',
      ),
    );
  }
  objects[1] = `<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(' ')}] /Count ${kids.length} >>`;
  let body = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((o, i) => {
    offsets.push(Buffer.byteLength(body, 'latin1'));
    body += `${i + 1} 0 obj\n${o}\nendobj\n`;
  });
  const xref = Buffer.byteLength(body, 'latin1');
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const off of offsets) body += `${String(off).padStart(10, '0')} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, 'latin1');
}

// What a reader can still read in a clean PDF without a text layer: every page rendered with
// pdftoppm and read with tesseract.
export function ocrPdf(path: string): string {
  const dir = mkdtempSync(join(tmpdir(), 'veldra-ocr-'));
  try {
    execFileSync('pdftoppm', ['-r', '150', '-png', path, join(dir, 'page')]);
    return readdirSync(dir)
      .filter((f) => f.endsWith('.png'))
      .sort()
      .map((f) =>
        execFileSync('tesseract', [join(dir, f), 'stdout'], {
          stdio: ['ignore', 'pipe', 'ignore'],
        }).toString(),
      )
      .join('\n');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Whether some stretch of an OCR reading is the wanted text up to a few misread characters. OCR
// proves well that a text is gone; that a text is still there it can only show approximately,
// so a kept text is looked for with a small allowance (edit distance, any place in the reading).
export function ocrReads(seen: string, wanted: string, allowance = 2): boolean {
  // prev[j]: fewest edits that turn wanted[0..i) into a stretch of seen ending at j.
  let prev: number[] = Array.from({ length: seen.length + 1 }, () => 0);
  for (let i = 1; i <= wanted.length; i++) {
    const cur = [i];
    for (let j = 1; j <= seen.length; j++) {
      const same = wanted[i - 1] === seen[j - 1] ? 0 : 1;
      cur.push(Math.min(prev[j - 1] + same, prev[j] + 1, cur[j - 1] + 1));
    }
    prev = cur;
  }
  return Math.min(...prev) <= allowance;
}

// The text layer of a PDF, if any (a flattened export has none).
export function pdfText(path: string): string {
  return execFileSync('pdftotext', [path, '-']).toString();
}

// Every part of a DOCX package as text, markup stripped so a name split by tags still shows.
export function docxPartsText(path: string): { raw: string; text: string } {
  const raw = execFileSync('unzip', ['-p', path], { maxBuffer: 64 << 20 }).toString('utf8');
  return { raw, text: raw.replace(/<[^>]*>/g, '') };
}
