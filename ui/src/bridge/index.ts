// The one way the interface talks to the backend, the same in both transports:
// - in the desktop window the shell injects `window.__veldra` before any page script runs
//   (commands go through WebKit's script message handler, events are pushed by the shell);
// - in a browser (`veldra serve`) commands are `POST /ipc/<command>` and events arrive as
//   Server-Sent Events on `/events`. There are no file paths there: no dialog, and drops carry
//   `File` objects that `uploadFile` sends to `POST /upload`.
// Every failed command rejects with a CommandError: the backend's error code and English text.

import { commandError } from '../api/errors';

export type FileFilter = { name: string; extensions: string[] };

export type FileDropKind = 'enter' | 'over' | 'drop' | 'leave';

export type FileDropEvent = {
  kind: FileDropKind;
  // File system paths, for "enter" and "drop" in the desktop window.
  paths?: string[];
  // Browser only: the dropped files themselves (there are no paths in a browser).
  files?: File[];
};

type Unlisten = () => void;

// What the desktop shell injects.
interface ShellRuntime {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Unlisten;
  openFileDialog(filters: FileFilter[]): Promise<string | null>;
  onFileDrop(handler: (e: FileDropEvent) => void): Unlisten;
  onOpenFiles(handler: (paths: string[]) => void): Unlisten;
}

declare global {
  interface Window {
    __veldra?: ShellRuntime;
  }
}

function shell(): ShellRuntime | undefined {
  return typeof window === 'undefined' ? undefined : window.__veldra;
}

export function hasFilePaths(): boolean {
  return shell() !== undefined;
}

export function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const s = shell();
  if (s) {
    return (s.invoke(command, args) as Promise<T>).catch((e: unknown) =>
      Promise.reject(commandError(e, 'The command failed')),
    );
  }
  return httpInvoke<T>(command, args);
}

// A stored document's original file, streamed from disk by the same route in both transports:
// the server's, and the window's own scheme (the page's origin either way).
export async function documentFile(id: string): Promise<Uint8Array> {
  const response = await reach(`/original/${encodeURIComponent(id)}`, {});
  if (!response.ok) return reply<never>(response);
  return new Uint8Array(await response.arrayBuffer());
}

// The whole file as standard Base64, each byte taken as one character code. Chunked so that
// large files do not overflow the argument list of fromCharCode.
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

// Stores a file the person picked or dropped as a new document; resolves to its id. In a
// browser the file is sent as it is to the server's upload route, which writes it to disk as it
// arrives; the window has only commands, which carry it as Base64.
export async function uploadFile(file: File): Promise<string> {
  if (shell()) {
    const data = bytesToBase64(new Uint8Array(await file.arrayBuffer()));
    return invoke<string>('upload_document_bytes', { filename: file.name, data });
  }
  return reply<string>(
    await reach(`/upload?filename=${encodeURIComponent(file.name)}`, {
      method: 'POST',
      body: file,
    }),
  );
}

// A request to the page's own origin; a failure to connect rejects with a sentence.
function reach(url: string, init: RequestInit): Promise<Response> {
  return fetch(url, { ...init, credentials: 'same-origin' }).catch((e: unknown) =>
    Promise.reject(commandError(null, `Cannot reach Veldra: ${String(e)}`)),
  );
}

// A command's reply: its JSON value, or a rejection with the backend's coded error.
async function reply<T>(response: Response): Promise<T> {
  const text = await response.text();
  let value: unknown = null;
  if (text !== '') {
    try {
      value = JSON.parse(text);
    } catch {
      value = text;
    }
  }
  if (!response.ok) return Promise.reject(commandError(value, `HTTP ${response.status}`));
  return value as T;
}

async function httpInvoke<T>(command: string, args: Record<string, unknown>): Promise<T> {
  const response = await reach(`/ipc/${encodeURIComponent(command)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  return reply<T>(response);
}

// Browser transport: one event stream shared by all listeners, closed when the last one goes.
const httpListeners = new Map<string, Set<(payload: unknown) => void>>();
let eventSource: EventSource | null = null;

function deliver(event: string, data: string): void {
  let payload: unknown;
  try {
    payload = JSON.parse(data);
  } catch {
    console.error('[Veldra] malformed event payload', event);
    return;
  }
  for (const handler of [...(httpListeners.get(event) ?? [])]) handler(payload);
}

export function listen<T>(event: string, handler: (payload: T) => void): Unlisten {
  const s = shell();
  if (s) return s.listen(event, handler as (payload: unknown) => void);

  if (!eventSource) eventSource = new EventSource('/events', { withCredentials: true });
  let handlers = httpListeners.get(event);
  if (!handlers) {
    handlers = new Set();
    httpListeners.set(event, handlers);
    eventSource.addEventListener(event, (e) => deliver(event, (e as MessageEvent<string>).data));
  }
  const h = handler as (payload: unknown) => void;
  handlers.add(h);
  return () => {
    httpListeners.get(event)?.delete(h);
    const anyLeft = [...httpListeners.values()].some((set) => set.size > 0);
    if (!anyLeft && eventSource) {
      eventSource.close();
      eventSource = null;
      httpListeners.clear();
    }
  };
}

export function openFileDialog(filters: FileFilter[]): Promise<string | null> {
  const s = shell();
  if (s) return s.openFileDialog(filters);
  return Promise.resolve(null);
}

export function onFileDrop(handler: (e: FileDropEvent) => void): Unlisten {
  const s = shell();
  if (s) return s.onFileDrop(handler);

  // Browser: report the same kinds from the page's own drag events. Leaving a child element
  // fires dragleave too, so count the nesting.
  let depth = 0;
  const carriesFiles = (e: DragEvent) => e.dataTransfer?.types.includes('Files') ?? false;
  const onEnter = (e: DragEvent) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    if (depth++ === 0) handler({ kind: 'enter' });
  };
  const onOver = (e: DragEvent) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    handler({ kind: 'over' });
  };
  const onLeave = (e: DragEvent) => {
    if (!carriesFiles(e)) return;
    if (depth > 0 && --depth === 0) handler({ kind: 'leave' });
  };
  const onDrop = (e: DragEvent) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    depth = 0;
    handler({ kind: 'drop', files: [...(e.dataTransfer?.files ?? [])] });
  };
  window.addEventListener('dragenter', onEnter);
  window.addEventListener('dragover', onOver);
  window.addEventListener('dragleave', onLeave);
  window.addEventListener('drop', onDrop);
  return () => {
    window.removeEventListener('dragenter', onEnter);
    window.removeEventListener('dragover', onOver);
    window.removeEventListener('dragleave', onLeave);
    window.removeEventListener('drop', onDrop);
  };
}

// Files given to the program on its command line (`veldra FILE...`, "Open with Veldra"), at
// launch or by a later launch while the window is open; those given before a handler was
// registered arrive as soon as one is. A browser is never handed files this way.
export function onOpenFiles(handler: (paths: string[]) => void): Unlisten {
  const s = shell();
  if (s) return s.onOpenFiles(handler);
  return () => {};
}
