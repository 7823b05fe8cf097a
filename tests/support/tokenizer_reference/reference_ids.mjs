// Prints the reference implementation's token ids for each word of a words.jsonl file,
// encoded without special tokens, one JSON array per line.
// usage: node reference_ids.mjs <tokenizer.json> <words.jsonl>
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { Tokenizer } = require('tokenizers');

const [tokenizerPath, wordsPath] = process.argv.slice(2);
const tokenizer = Tokenizer.fromFile(tokenizerPath);
const words = readFileSync(wordsPath, 'utf8').split('\n').filter((l) => l.length > 0);
const lines = [];
for (const line of words) {
  const encoding = await tokenizer.encode(JSON.parse(line), null, { addSpecialTokens: false });
  lines.push(JSON.stringify(encoding.getIds()));
}
process.stdout.write(lines.join('\n') + '\n');
