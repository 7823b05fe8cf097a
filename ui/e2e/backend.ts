import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import type { Page } from 'playwright-core';

// Test set-up goes through the same channel as the interface: a command posted from the page,
// which holds the server's secret. A failed command throws with the backend's error text.
export async function call<T>(page: Page, command: string, args: object = {}): Promise<T> {
  const [ok, text] = await page.evaluate(
    async ([c, a]) => {
      const response = await fetch(`/ipc/${c}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(a),
      });
      return [response.ok, await response.text()] as const;
    },
    [command, args] as const,
  );
  const value = text === '' ? null : JSON.parse(text);
  if (!ok)
    throw new Error(
      `${command} failed: ${typeof value?.message === 'string' ? value.message : text}`,
    );
  return value as T;
}

export interface StoredDocument {
  id: string;
  filename: string;
  file_type: string;
  original_path: string;
  clean_path: string | null;
  page_count: number;
  status: string;
  pii_count: number;
  created_at: string;
}

export async function upload(page: Page, filename: string, content: Buffer): Promise<string> {
  return call<string>(page, 'upload_document_bytes', {
    filename,
    data: content.toString('base64'),
  });
}

export const getDocument = (page: Page, id: string) =>
  call<StoredDocument>(page, 'get_document', { id });

// The stored copy sits in the data directory's "documents" folder.
export const dataDirOf = (doc: StoredDocument) => dirname(dirname(doc.original_path));

// Reads the database file directly, so the interface is checked against the stored rows and
// not against the commands it uses itself.
export function sql<T = Record<string, unknown>>(dataDir: string, query: string): T[] {
  const out = execFileSync('sqlite3', ['-readonly', '-json', join(dataDir, 'veldra.db'), query], {
    encoding: 'utf8',
  });
  return out.trim() === '' ? [] : (JSON.parse(out) as T[]);
}

// Writes to the database while the server runs; SQLite's locking keeps this safe.
export function sqlWrite(dataDir: string, statement: string): void {
  execFileSync('sqlite3', ['-cmd', '.timeout 5000', join(dataDir, 'veldra.db'), statement]);
}
