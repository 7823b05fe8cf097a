import { beforeEach, describe, expect, it } from 'vitest';
import { call, dataDirOf, getDocument, sql, upload } from './backend';
import { makePdf, NARROW, screenshot, setUpApp, WIDE } from './support';

const app = setUpApp();

const TEXTS = [
  'Agreement between Maria Silva and Acme Ltda. Email maria.silva@example.com. IBAN DE89 3704 0044 0532 0130 00. Card 4111 1111 1111 1111. CPF 123.456.789-09, CNPJ 11.222.333/0001-81.',
  'Maria Silva pays John Smith. Contact maria.silva@example.com or john.smith@example.com. SSN 123-45-6789.',
  'Invoice to john.smith@example.com, server 192.168.1.20, see https://smith.example.org/lease and https://example.com/terms.',
];
const HIGH_RISK = [
  'SocialSecurityNumber',
  'NationalId',
  'TaxId',
  'PassportNumber',
  'DriversLicense',
  'CreditCard',
  'BankAccount',
  'IBAN',
  'MedicalRecordNumber',
];
// A finding counts unless its redaction (same document, page, offsets, category) was rejected.
const NOT_REJECTED = `NOT EXISTS (SELECT 1 FROM redactions r
   WHERE r.document_id = entities.document_id AND r.page = entities.page
     AND r.start_offset = entities.start_offset AND r.end_offset = entities.end_offset
     AND r.category = entities.category AND r.status = 'rejected')`;

interface Group {
  normalized_text: string;
  category: string;
  occurrence_count: number;
  document_count: number;
}

let seeded: Promise<string> | undefined;

// Three scanned documents with findings that repeat across them, and nine unscanned ones so the
// recent list has more than it shows. In the second document John Smith's address is rejected as
// a false positive, and in the third the server address. Returns the data directory.
async function seedOnce(): Promise<string> {
  const ids: string[] = [];
  for (const [i, text] of TEXTS.entries()) {
    const id = await upload(app.page, `scanned-${i + 1}.pdf`, makePdf(text));
    await call(app.page, 'scan_document_text', { id, pages: [text] });
    ids.push(id);
  }
  for (const [id, rejected] of [
    [ids[1], 'john.smith@example.com'],
    [ids[2], '192.168.1.20'],
  ]) {
    const rows = await call<{ id: string; original_text: string }[]>(app.page, 'get_redactions', {
      documentId: id,
    });
    const row = rows.find((r) => r.original_text === rejected)!;
    await call(app.page, 'update_redaction', { id: row.id, status: 'rejected' });
  }
  for (let i = 1; i <= 9; i++) await upload(app.page, `pending-${i}.pdf`, makePdf(`Draft ${i}`));
  return dataDirOf(await getDocument(app.page, ids[0]));
}
const seed = () => (seeded ??= seedOnce());

const groupsFromDb = (dataDir: string, where = '1') =>
  sql<Group>(
    dataDir,
    `SELECT normalized_text, category, COUNT(*) AS occurrence_count,
            COUNT(DISTINCT document_id) AS document_count
       FROM entities WHERE (${where}) AND ${NOT_REJECTED}
      GROUP BY normalized_text, category
      ORDER BY occurrence_count DESC, normalized_text, category`,
  );

const figure = (name: string) =>
  app.page.locator(`[data-figure="${name}"] .figure-value`).innerText().then(Number);

async function shownRows(): Promise<Group[]> {
  return app.page.locator('[data-testid=entity-row]').evaluateAll((rows) =>
    rows.map((tr) => {
      const cells = tr.querySelectorAll('td');
      return {
        normalized_text: cells[0].textContent!,
        category: (tr as HTMLElement).dataset.category!,
        occurrence_count: Number(cells[2].textContent),
        document_count: Number(cells[3].textContent),
      };
    }),
  );
}

const key = (g: Group) => `${g.category}\u0000${g.normalized_text}`;
const sameGroups = (a: Group[], b: Group[]) =>
  expect([...a].sort((x, y) => (key(x) < key(y) ? -1 : 1))).toEqual(
    [...b].sort((x, y) => (key(x) < key(y) ? -1 : 1)),
  );

async function openOverview(size = WIDE) {
  const dataDir = await seed();
  await app.page.setViewportSize(size);
  await app.nav('entities').click();
  await app.page.locator('[data-testid=entity-row]').first().waitFor();
  return dataDir;
}

describe('sensitive data overview', () => {
  beforeEach(async () => {
    await seed();
  });

  it('shows figures, categories and recent documents as the database holds them', async () => {
    const dataDir = await openOverview();
    const groups = groupsFromDb(dataDir);
    const count = (where: string) =>
      sql<{ n: number }>(dataDir, `SELECT COUNT(*) AS n FROM entities WHERE ${where}`)[0].n;
    const occurrences = count(NOT_REJECTED);
    const highRisk = count(`category IN (${HIGH_RISK.map((c) => `'${c}'`)}) AND ${NOT_REJECTED}`);
    // The texts are chosen to give repeated, high-risk (a CPF and a CNPJ among them) and
    // rejected findings; without them the checks below would prove little.
    expect(count(`category IN ('NationalId', 'TaxId')`)).toBe(2);
    expect(highRisk).toBeGreaterThan(2);
    expect(count(`NOT ${NOT_REJECTED}`)).toBe(2);
    expect(groups.some((g) => g.normalized_text === '192.168.1.20')).toBe(false);
    expect(groups.some((g) => g.document_count > 1)).toBe(true);

    // Only the scanned documents are processed; the nine others were never read.
    expect(await figure('documents')).toBe(3);
    expect(await figure('unique')).toBe(groups.length);
    expect(await figure('occurrences')).toBe(occurrences);
    expect(await figure('high-risk')).toBe(highRisk);

    const chips = await app.page
      .locator('[data-testid=category-breakdown] [data-category]')
      .evaluateAll((els) =>
        els.map((el) => [
          (el as HTMLElement).dataset.category,
          Number(el.textContent!.match(/\((\d+)\)$/)![1]),
        ]),
      );
    const byCategory = sql<{ category: string; n: number }>(
      dataDir,
      `SELECT category, COUNT(*) AS n FROM entities WHERE ${NOT_REJECTED}
        GROUP BY category ORDER BY category`,
    );
    expect(chips).toEqual(byCategory.map((c) => [c.category, c.n]));

    sameGroups(await shownRows(), groups);
    expect(await app.page.locator('[data-testid=entities-showing]').innerText()).toBe(
      `Showing ${groups.length} of ${groups.length} entities`,
    );
    const risks = await app.page
      .locator('[data-testid=entity-row]')
      .evaluateAll((rows) =>
        rows.map((tr) => [
          (tr as HTMLElement).dataset.category,
          tr.querySelector('.risk-pill')!.textContent,
        ]),
      );
    for (const [category, label] of risks) {
      expect(label).toBe(HIGH_RISK.includes(category!) ? 'High' : 'Normal');
    }

    const recent = await app.page
      .locator('[data-testid=recent-document]')
      .evaluateAll((els) => els.map((el) => (el as HTMLElement).dataset.id));
    const newest = sql<{ id: string }>(
      dataDir,
      'SELECT id FROM documents ORDER BY created_at DESC LIMIT 10',
    );
    expect(recent).toEqual(newest.map((d) => d.id));
  });

  it('combines the category filter with the search', async () => {
    const dataDir = await openOverview();
    const search = app.page.locator('[data-testid=entities-search]');
    const showing = app.page.locator('[data-testid=entities-showing]');
    const total = groupsFromDb(dataDir).length;
    const emails = groupsFromDb(dataDir, "category = 'Email'");
    const smith = groupsFromDb(dataDir, "instr(lower(normalized_text), 'smith') > 0");
    const both = groupsFromDb(
      dataDir,
      "category = 'Email' AND instr(lower(normalized_text), 'smith') > 0",
    );
    // Each condition alone keeps rows the other removes.
    expect(both.length).toBeGreaterThan(0);
    expect(emails.length).toBeGreaterThan(both.length);
    expect(smith.length).toBeGreaterThan(both.length);

    await app.page.locator('[data-testid=category-breakdown] [data-category=Email]').click();
    await expect.poll(shownRows).toHaveLength(emails.length);
    sameGroups(await shownRows(), emails);

    await search.pressSequentially('SMITH');
    await expect.poll(shownRows).toHaveLength(both.length);
    sameGroups(await shownRows(), both);
    expect(await showing.innerText()).toBe(`Showing ${both.length} of ${total} entities`);

    await app.page.locator('[data-testid=clear-filter]').click();
    await expect.poll(shownRows).toHaveLength(smith.length);
    sameGroups(await shownRows(), smith);
    expect(await showing.innerText()).toBe(`Showing ${smith.length} of ${total} entities`);

    await search.fill('');
    await expect.poll(shownRows).toHaveLength(total);
  });

  it('sorts by each header in both directions, keeping the load order among equals', async () => {
    const dataDir = await openOverview();
    // As loaded: most frequent first, then by text and category.
    const loadOrder = groupsFromDb(dataDir).map(key);
    expect(new Set(loadOrder).size).toBe(loadOrder.length);

    const steps = [
      ['occurrences', 'asc'],
      ['occurrences', 'desc'],
      ['documents', 'desc'],
      ['documents', 'asc'],
      ['text', 'desc'],
      ['text', 'asc'],
      ['category', 'desc'],
      ['category', 'asc'],
    ] as const;
    for (const [sortKey, direction] of steps) {
      await app.page.locator(`[data-sort=${sortKey}]`).click();
      const header = await app.page.locator(`[data-sort=${sortKey}]`).innerText();
      expect(header.endsWith(direction === 'asc' ? ' ▲' : ' ▼'), header).toBe(true);
      const rows = await shownRows();
      expect(rows.map(key).sort()).toEqual([...loadOrder].sort());
      // Compare neighbours with the browser's own locale rules; equal rows must keep the
      // order in which they were loaded.
      const comparisons = await app.page.evaluate(
        ([pairs, k]) =>
          pairs.map(([a, b]) =>
            k === 'text'
              ? a.normalized_text.localeCompare(b.normalized_text)
              : k === 'category'
                ? a.category.localeCompare(b.category)
                : k === 'occurrences'
                  ? a.occurrence_count - b.occurrence_count
                  : a.document_count - b.document_count,
          ),
        [rows.slice(1).map((row, i) => [rows[i], row]), sortKey] as const,
      );
      comparisons.forEach((c, i) => {
        const where = `${sortKey} ${direction}: ${key(rows[i])} / ${key(rows[i + 1])}`;
        if (c === 0) {
          expect(loadOrder.indexOf(key(rows[i])), where).toBeLessThan(
            loadOrder.indexOf(key(rows[i + 1])),
          );
        } else {
          expect(Math.sign(c), where).toBe(direction === 'asc' ? -1 : 1);
        }
      });
    }
  });

  it('opens the documents that hold a row, and one of them in the review at that finding', async () => {
    const dataDir = await openOverview();
    const holders = (text: string) =>
      sql<{ id: string }>(
        dataDir,
        `SELECT d.id FROM documents d WHERE EXISTS (SELECT 1 FROM entities WHERE
           document_id = d.id AND normalized_text = '${text}' AND ${NOT_REJECTED})
         ORDER BY d.created_at DESC`,
      ).map((d) => d.id);
    const entityRow = (text: string) =>
      app.page.locator('[data-testid=entity-row]').filter({
        has: app.page.locator('.entity-text', { hasText: new RegExp(`^${text}$`) }),
      });
    const listed = () =>
      app.page
        .locator('[data-testid=entity-document]')
        .evaluateAll((els) => els.map((el) => (el as HTMLElement).dataset.id));

    // Rejected in the second document, so only the third holds it.
    await entityRow('john.smith@example.com').click();
    expect(holders('john.smith@example.com')).toHaveLength(1);
    await expect.poll(listed).toEqual(holders('john.smith@example.com'));

    await entityRow('maria.silva@example.com').click();
    const ids = holders('maria.silva@example.com');
    expect(ids).toHaveLength(2);
    await expect.poll(listed).toEqual(ids);
    const [first] = sql<{ id: string; filename: string }>(
      dataDir,
      `SELECT r.id, d.filename FROM redactions r JOIN documents d ON d.id = r.document_id
        WHERE r.document_id = '${ids[1]}' AND r.original_text = 'maria.silva@example.com'
        ORDER BY r.page, r.start_offset LIMIT 1`,
    );
    await app.page.locator(`[data-testid=entity-document][data-id="${ids[1]}"]`).click();
    expect(await app.view()).toBe('review');
    expect(await app.page.locator('[data-testid=review-filename]').innerText()).toBe(
      first.filename,
    );
    await expect
      .poll(() =>
        app.page
          .locator('.redaction-row-selected')
          .evaluateAll((els) => els.map((el) => (el as HTMLElement).dataset.id)),
      )
      .toEqual([first.id]);
  });

  it('keeps screenshots of both layouts', async () => {
    for (const [layout, size] of [
      ['wide', WIDE],
      ['narrow', NARROW],
    ] as const) {
      await openOverview(size);
      await screenshot(app.page, `entities-${layout}`);
    }
  });
});
