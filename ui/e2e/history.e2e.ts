import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Dialog, Request } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import {
  call,
  dataDirOf,
  getDocument,
  sql,
  sqlWrite,
  type StoredDocument,
  upload,
} from './backend';
import { makeDocx, makePdf, NARROW, screenshot, setUpApp, WIDE } from './support';

const app = setUpApp();

const LEASE_TEXT =
  'Lease between Maria Silva and Acme Ltda, maria.silva@example.com, +1 415 555 0100';
const EXPORT_TEXT = 'Invoice for John Smith, john.smith@example.com, card 4111 1111 1111 1111';

interface Seeded {
  dataDir: string;
  lease: StoredDocument;
  exported: StoredDocument;
}

let seeded: Promise<Seeded> | undefined;

// Fifty-four documents, so the history holds more than it lists: the oldest matches a search
// but is not among the 50 newest. Three are scanned; one of them also has a clean copy.
async function seedOnce(): Promise<Seeded> {
  const page = app.page;
  await upload(page, 'Acme Supply Agreement.pdf', makePdf('Supply agreement'));
  for (let i = 1; i <= 50; i++) {
    const n = String(i).padStart(2, '0');
    await upload(page, `contract-${n}.pdf`, makePdf(`Contract ${n}`));
  }
  const nda = await upload(page, 'acme-nda.docx', makeDocx([LEASE_TEXT]));
  await call(page, 'scan_document_text', { id: nda, pages: [LEASE_TEXT] });
  const leaseId = await upload(page, 'Lease Maria Silva.pdf', makePdf(LEASE_TEXT));
  await call(page, 'scan_document_text', { id: leaseId, pages: [LEASE_TEXT] });
  const exportedId = await upload(page, 'exported.pdf', makePdf(EXPORT_TEXT));
  await call(page, 'scan_document_text', { id: exportedId, pages: [EXPORT_TEXT] });

  const lease = await getDocument(page, leaseId);
  const dataDir = dataDirOf(lease);
  // The clean copy as an export leaves it: a file in the document's folder of "clean", named in
  // the row.
  const cleanPath = join(dataDir, 'clean', exportedId, 'exported_redacted.pdf');
  mkdirSync(join(dataDir, 'clean', exportedId), { recursive: true });
  writeFileSync(cleanPath, makePdf('Invoice for [NAME]'));
  sqlWrite(
    dataDir,
    `UPDATE documents SET clean_path = '${cleanPath}', status = 'complete' WHERE id = '${exportedId}'`,
  );
  return { dataDir, lease, exported: await getDocument(page, exportedId) };
}

const seed = () => (seeded ??= seedOnce());

const filenames = () =>
  app.page.locator('[data-testid=history-row] .history-filename').allInnerTexts();
const rowOf = (id: string) => app.page.locator(`[data-testid=history-row][data-id="${id}"]`);
const newest = (dataDir: string, limit: number) =>
  sql<{ filename: string }>(
    dataDir,
    `SELECT filename FROM documents ORDER BY created_at DESC LIMIT ${limit}`,
  ).map((r) => r.filename);

async function openHistory(size = WIDE) {
  const data = await seed();
  await app.page.setViewportSize(size);
  await app.nav('history').click();
  await app.page.locator('[data-testid=history-row]').first().waitFor();
  return data;
}

describe('history view', () => {
  beforeEach(async () => {
    await seed();
  });

  it('narrows the list on each keystroke and lists the 50 newest again when cleared', async () => {
    const { dataDir } = await openHistory();
    expect(await filenames()).toEqual(newest(dataDir, 50));
    expect(await filenames()).not.toContain('Acme Supply Agreement.pdf');

    const search = app.page.locator('[data-testid=history-search]');
    await search.pressSequentially('ACME');
    await expect.poll(filenames).toEqual(['acme-nda.docx', 'Acme Supply Agreement.pdf']);
    await search.press('-');
    await expect.poll(filenames).toEqual(['acme-nda.docx']);
    await search.press('Backspace');
    await expect.poll(filenames).toEqual(['acme-nda.docx', 'Acme Supply Agreement.pdf']);
    await search.fill('no such file');
    await expect.poll(() => app.page.locator('[data-testid=history-empty]').count()).toBe(1);

    await search.fill('');
    await expect.poll(filenames).toEqual(newest(dataDir, 50));
  });

  it('opens a scanned document in the review view without scanning it again', async () => {
    const { dataDir, lease } = await openHistory();
    const scans: string[] = [];
    const watch = (r: Request) => {
      if (r.url().includes('/ipc/scan_document')) scans.push(r.url());
    };
    app.page.on('request', watch);
    const entities = () =>
      sql(dataDir, `SELECT id FROM entities WHERE document_id = '${lease.id}'`).length;
    const before = entities();
    expect(before).toBeGreaterThan(0);

    await rowOf(lease.id).locator('[data-action=open]').click();
    expect(await app.view()).toBe('review');
    await app.page.locator('[data-testid=review-filename]').waitFor();
    expect(await app.page.locator('[data-testid=review-filename]').innerText()).toBe(
      'Lease Maria Silva.pdf',
    );
    await app.page.locator('[data-testid=highlight]').first().waitFor();
    // A later command that has answered means an earlier scan request would have been seen.
    await call(app.page, 'get_history', { offset: 0, limit: 1 });
    app.page.off('request', watch);
    expect(scans).toEqual([]);
    expect(entities()).toBe(before);
    expect((await getDocument(app.page, lease.id)).status).toBe('review');
  });

  it.each([
    ['wide', WIDE],
    ['narrow', NARROW],
  ])(
    'downloads the clean copy, which a browser cannot open on this machine (%s)',
    async (_, size) => {
      const { exported, lease } = await openHistory(size);
      const opened: unknown[] = [];
      const watch = (r: Request) => {
        if (r.url().includes('/ipc/open_file')) opened.push(r.url());
      };
      app.page.on('request', watch);
      expect(await rowOf(lease.id).locator('[data-action=view-clean]').count()).toBe(0);
      const [download] = await Promise.all([
        app.page.waitForEvent('download'),
        rowOf(exported.id).locator('[data-action=view-clean]').click(),
      ]);
      expect(download.suggestedFilename()).toBe('exported_redacted.pdf');
      expect(
        readFileSync((await download.path())!).equals(readFileSync(exported.clean_path!)),
      ).toBe(true);
      app.page.off('request', watch);
      expect(opened).toEqual([]);
    },
  );

  it('keeps screenshots of both layouts', async () => {
    for (const [layout, size] of [
      ['wide', WIDE],
      ['narrow', NARROW],
    ] as const) {
      await openHistory(size);
      await screenshot(app.page, `history-${layout}`);
    }
  });

  it('deletes a document with its rows and files, and closes it in review', async () => {
    const { dataDir, exported } = await openHistory();
    await rowOf(exported.id).locator('[data-action=open]').click();
    await app.page.locator('[data-testid=review-filename]').waitFor();
    expect(await app.nav('review').isEnabled()).toBe(true);
    await app.nav('history').click();
    const files = [
      exported.original_path,
      exported.clean_path!,
      join(dataDir, 'text', `${exported.id}_0.txt`),
    ];
    expect(files.filter((f) => existsSync(f))).toEqual(files);

    // Declined first: nothing goes. Then confirmed.
    const asked: string[] = [];
    let accept = false;
    const answer = (d: Dialog) => {
      asked.push(d.message());
      void (accept ? d.accept() : d.dismiss());
    };
    app.page.on('dialog', answer);
    await rowOf(exported.id).locator('[data-action=delete]').click();
    await expect.poll(() => asked.length).toBe(1);
    expect(asked[0]).toContain('“exported.pdf”');
    await call(app.page, 'get_history', { offset: 0, limit: 1 });
    expect(await rowOf(exported.id).count()).toBe(1);
    expect(files.filter((f) => existsSync(f))).toEqual(files);

    accept = true;
    await rowOf(exported.id).locator('[data-action=delete]').click();
    await expect.poll(() => rowOf(exported.id).count()).toBe(0);
    app.page.off('dialog', answer);
    expect(files.filter((f) => existsSync(f))).toEqual([]);
    expect(await app.nav('review').isDisabled()).toBe(true);
    for (const table of ['documents', 'entities', 'redactions', 'document_pages']) {
      const column = table === 'documents' ? 'id' : 'document_id';
      expect(sql(dataDir, `SELECT 1 FROM ${table} WHERE ${column} = '${exported.id}'`)).toEqual([]);
    }
    // The rest of the list stays as it was: the newest documents but the deleted one.
    expect(await filenames()).toEqual(newest(dataDir, 49));
  });
});

describe('the same file uploaded again', () => {
  it('offers the stored copy, or keeps a second one when asked', async () => {
    const content = makePdf('Offer letter for Ana Costa, ana.costa@example.com');
    const review = '[data-testid=review-view]';
    const sameFile = app.page.locator('[data-testid=same-file]');
    const storedWith = async () =>
      (await call<StoredDocument[]>(app.page, 'search_history', { query: 'offer' }))
        .map((d) => d.filename)
        .sort();

    await app.chooseFile('offer.pdf', content);
    await app.page.waitForSelector(review);
    expect(await storedWith()).toEqual(['offer.pdf']);

    // The stored copy: the view opens it, and the second upload leaves no row behind.
    await app.nav('upload').click();
    await app.chooseFile('offer (1).pdf', content);
    await sameFile.waitFor();
    expect(await sameFile.innerText()).toContain('“offer.pdf”');
    await screenshot(app.page, 'upload-same-file');
    await app.page.locator('[data-testid=open-stored]').click();
    await app.page.waitForSelector(review);
    expect(await app.page.locator('[data-testid=review-filename]').innerText()).toBe('offer.pdf');
    expect(await storedWith()).toEqual(['offer.pdf']);

    // Another file is not offered anything.
    await app.nav('upload').click();
    await app.chooseFile('offer-draft.pdf', makePdf('Offer letter draft'));
    await app.page.waitForSelector(review);
    expect(await sameFile.count()).toBe(0);

    // Upload anyway: a second document of the same file, opened.
    await app.nav('upload').click();
    await app.chooseFile('offer (2).pdf', content);
    await sameFile.waitFor();
    await app.page.locator('[data-testid=upload-anyway]').click();
    await app.page.waitForSelector(review);
    expect(await app.page.locator('[data-testid=review-filename]').innerText()).toBe(
      'offer (2).pdf',
    );
    expect(await storedWith()).toEqual(['offer (2).pdf', 'offer-draft.pdf', 'offer.pdf']);
  }, 120_000);
});
