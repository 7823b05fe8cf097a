// File-type rules of the three upload routes.

function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
}

// Drops and the dialog hand over paths; an empty type (a path ending in a point) counts as PDF,
// and a path without any point passes on its whole lower-cased text.
export function pathFileType(path: string): string {
  return extensionOf(path) || 'pdf';
}

// The web file chooser hands over a file name; an empty type stays empty and is refused.
export function chooserFileType(name: string): string {
  return extensionOf(name);
}

// Every route takes the same two types; anything else is refused here, in the user's language,
// before any byte goes to the backend.
export const UPLOAD_TYPES = ['pdf', 'docx'];
export const CHOOSER_ACCEPT = '.pdf,.docx';
export const DIALOG_FILTERS = [{ name: 'PDF, DOCX', extensions: UPLOAD_TYPES }];

export const acceptsDrop = (type: string) => UPLOAD_TYPES.includes(type);
export const acceptsChooser = acceptsDrop;

// The chooser and the small-window click use the web view's own file input; so does a browser,
// where the transport knows no file paths.
export function usesFileInput(innerWidth: number, hasFilePaths: boolean): boolean {
  return innerWidth <= 768 || !hasFilePaths;
}
