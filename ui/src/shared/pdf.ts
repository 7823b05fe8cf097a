import type { PDFDocumentProxy, PDFWorker } from 'pdfjs-dist';
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

import { CommandError } from '../api/errors';

export type PdfDocument = PDFDocumentProxy;

// The library is loaded on first use, so the interface starts without it. Its worker comes from
// the interface's own files, in the window and in a browser alike; nothing is fetched from
// elsewhere.
let library: Promise<typeof import('pdfjs-dist')> | null = null;

function pdfjs() {
  library ??= import('pdfjs-dist').then((lib) => {
    lib.GlobalWorkerOptions.workerSrc = workerUrl;
    return lib;
  });
  return library;
}

// One worker reads every document: starting it (loading and compiling its script) costs more
// than drawing a page, so it is started once, as soon as a PDF is on its way (warmPdf), and kept.
let worker: Promise<PDFWorker> | null = null;

function sharedWorker(): Promise<PDFWorker> {
  worker ??= pdfjs()
    .then(async ({ PDFWorker }) => {
      const w = PDFWorker.create({ name: 'veldra-pdf' });
      await w.promise;
      return w;
    })
    .catch((e: unknown) => {
      // A failed start is tried again by the next document.
      worker = null;
      throw e;
    });
  return worker;
}

// Starts the library and its worker, so a PDF's first page does not wait for them.
export function warmPdf(): void {
  sharedWorker().catch((e: unknown) => console.error('[Veldra] PDF library failed to start:', e));
}

function base64ToBytes(base64: string): Uint8Array {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The library's own outlines of the standard fonts (Helvetica, Times, Courier and their
// styles), each compiled into a chunk of the interface and loaded when a page first needs it.
// Drawing a font that the PDF does not embed with whatever the machine has installed would
// make the same page look different on every machine, and a substitute of other widths, squeezed
// into the original's, reads back badly; these outlines have the standard metrics everywhere.
const standardFonts = import.meta.glob<string>(
  '/node_modules/pdfjs-dist/standard_fonts/*.{pfb,ttf}',
  { query: '?inline', import: 'default' },
);

function dataUrlBytes(url: string): Uint8Array {
  return base64ToBytes(url.slice(url.indexOf(',') + 1));
}

// One of the bundled standard font files by its name ("LiberationSans-Regular.ttf").
export async function standardFontBytes(filename: string): Promise<Uint8Array | null> {
  const load = standardFonts[`/node_modules/pdfjs-dist/standard_fonts/${filename}`];
  return load ? dataUrlBytes(await load()) : null;
}

// Answers the library's requests for binary data: standard fonts only, from the chunks above;
// nothing is fetched from anywhere.
class BundledDataFactory {
  async fetch({ kind, filename }: { kind: string; filename: string }): Promise<Uint8Array> {
    const bytes = kind === 'standardFontDataUrl' ? await standardFontBytes(filename) : null;
    if (!bytes) throw new Error(`No bundled data for ${kind} ${filename}`);
    return bytes;
  }
}

// Opens the file, with the person's password when it needs one. A password the file needs and
// lacks, or a wrong one, rejects as the backend says it (codes pdf_password_required and
// pdf_password_wrong), so the review asks for it the same way.
export async function openPdf(bytes: Uint8Array, password?: string): Promise<PdfDocument> {
  const [{ getDocument }, worker] = await Promise.all([pdfjs(), sharedWorker()]);
  // Evaluated code stays off for documents from outside (older releases honour the switch;
  // current ones have no evaluating path at all).
  const params: Parameters<typeof getDocument>[0] & {
    isEvalSupported: boolean;
    BinaryDataFactory: typeof BundledDataFactory;
  } = {
    data: bytes,
    worker,
    isEvalSupported: false,
    useSystemFonts: false,
    useWorkerFetch: false,
    // Only its trailing slash matters: the factory above answers every request.
    standardFontDataUrl: 'standard_fonts/',
    BinaryDataFactory: BundledDataFactory,
    ...(password === undefined ? {} : { password }),
  };
  const task = getDocument(params);
  return task.promise.catch((e: unknown) => {
    if (!(e instanceof Error) || e.name !== 'PasswordException') throw e;
    void task.destroy();
    // The library's codes: 1 a password is needed, 2 the one given is wrong.
    throw (e as Error & { code?: number }).code === 2
      ? new CommandError('pdf_password_wrong', 'The password for this PDF is not correct.')
      : new CommandError('pdf_password_required', 'This PDF is protected by a password.');
  });
}
