import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { crc32, deflateSync, inflateSync } from 'node:zlib';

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

// A greyscale PNG of `width` x `height` pixels; `grey(x, y)` gives each pixel's level.
export function makePng(width: number, height: number, grey: (x: number, y: number) => number) {
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per sample
  header[9] = 0; // greyscale
  const rows = Buffer.alloc((width + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) rows[y * (width + 1) + 1 + x] = grey(x, y);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// What a PNG of 8 bits per sample shows: its size and its samples, row filters undone.
export function pngFacts(png: Buffer): { width: number; height: number; samples: Buffer } {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[png[25]] ?? 1;
  const data: Buffer[] = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') {
      data.push(png.subarray(at + 8, at + 8 + length));
    }
    at += length + 12;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const samples = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? samples[y * stride + x - channels] : 0;
      const b = y > 0 ? samples[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? samples[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const paeth =
        Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
          ? a
          : Math.abs(p - b) <= Math.abs(p - c)
            ? b
            : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter] ?? 0;
      samples[y * stride + x] = (raw[y * (stride + 1) + 1 + x] + predicted) & 0xff;
    }
  }
  return { width, height, samples };
}
