// Placeholder used only while the window shell's bridge module is absent from the tree: every
// command fails with a plain message, so nothing pretends to work.
export type FileDropKind = 'enter' | 'over' | 'drop' | 'leave';
export interface FileDropEvent {
  kind: FileDropKind;
  paths?: string[];
  files?: File[];
}
export interface FileFilter {
  name: string;
  extensions: string[];
}

const missing = 'The application bridge is not part of this build';

export function invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  void command;
  void args;
  return Promise.reject(missing);
}

export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  void event;
  void handler;
  return () => {};
}

export function openFileDialog(filters: FileFilter[]): Promise<string | null> {
  void filters;
  return Promise.resolve(null);
}

export function onFileDrop(handler: (event: FileDropEvent) => void): () => void {
  void handler;
  return () => {};
}

export function hasFilePaths(): boolean {
  return false;
}
