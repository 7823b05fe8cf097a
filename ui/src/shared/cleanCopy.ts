// Where a browser downloads a document's latest clean copy from (`veldra serve`; the secret
// travels in its cookie).
export const cleanCopyUrl = (documentId: string) => `/clean/${encodeURIComponent(documentId)}`;

// Hands the browser the clean copy as a download, as a link with `download` would.
export function downloadCleanCopy(documentId: string): void {
  const link = document.createElement('a');
  link.href = cleanCopyUrl(documentId);
  link.download = '';
  document.body.append(link);
  link.click();
  link.remove();
}
