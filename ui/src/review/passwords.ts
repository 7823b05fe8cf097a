// Passwords the person typed to open a PDF, kept in this page's memory only, for as long as
// the interface runs: the scan, the viewer and the export each need the file opened, and the
// person should not type it three times. Never written to storage, sent only with the commands
// that open the file, never logged.
const passwords = new Map<string, string>();

export const passwordFor = (documentId: string): string | undefined => passwords.get(documentId);

export function rememberPassword(documentId: string, password: string): void {
  passwords.set(documentId, password);
}

export function forgetPassword(documentId: string): void {
  passwords.delete(documentId);
}

// The password as a command argument: present only when the person gave one.
export const passwordArgs = (documentId: string): { password?: string } => {
  const password = passwords.get(documentId);
  return password === undefined ? {} : { password };
};
