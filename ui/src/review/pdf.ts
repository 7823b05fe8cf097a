import type { PDFDocumentProxy } from 'pdfjs-dist';
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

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

export function base64ToBytes(base64: string): Uint8Array {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export async function openPdf(bytes: Uint8Array): Promise<PdfDocument> {
  const { getDocument } = await pdfjs();
  // Evaluated code stays off for documents from outside (older releases honour the switch;
  // current ones have no evaluating path at all).
  const params: Parameters<typeof getDocument>[0] & { isEvalSupported: boolean } = {
    data: bytes,
    isEvalSupported: false,
  };
  return getDocument(params).promise;
}
