import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { findInDocument } from '../api/commands';
import { errorText } from '../api/errors';
import { categoryColors, categoryLabel } from '../shared/categories';

// A search of the document's text (or a regular expression over it) whose hits become approved
// findings of the chosen category. The backend searches as the export does, so the count shown
// is what the clean copy loses.
export function FindAndRedact({
  documentId,
  category,
  onCategory,
  onRedact,
}: {
  documentId: string;
  category: string;
  onCategory: (category: string) => void;
  onRedact: (text: string, regex: boolean, category: string) => Promise<number>;
}) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const [regex, setRegex] = useState(false);
  const [found, setFound] = useState<number | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    setMessage(null);
    try {
      await action();
    } catch (e) {
      setFound(null);
      setError(errorText(t, e));
    } finally {
      setBusy(false);
    }
  };
  const search = () =>
    run(async () => {
      setFound((await findInDocument(documentId, text, regex)).length);
    });
  const redact = () =>
    run(async () => {
      const n = await onRedact(text, regex, category);
      setFound(null);
      setMessage(t('find.redacted', { count: n }));
    });
  const edited = (change: () => void) => {
    change();
    setFound(null);
    setError(null);
  };

  return (
    <form
      className="find-redact"
      data-testid="find-redact"
      onSubmit={(e) => {
        e.preventDefault();
        void search();
      }}
    >
      <div className="find-redact-title">{t('find.title')}</div>
      <div className="find-redact-line">
        <input
          className="find-redact-input"
          data-testid="find-text"
          aria-label={t('find.placeholder')}
          placeholder={t('find.placeholder')}
          value={text}
          onChange={(e) => edited(() => setText(e.target.value))}
        />
        <button type="submit" className="button" data-testid="find-run" disabled={busy || !text}>
          {t('find.search')}
        </button>
      </div>
      <div className="find-redact-line">
        <label className="find-redact-regex">
          <input
            type="checkbox"
            data-testid="find-regex"
            checked={regex}
            onChange={(e) => edited(() => setRegex(e.target.checked))}
          />
          {t('find.regex')}
        </label>
        <select
          data-testid="find-category"
          aria-label={t('find.category')}
          value={category}
          onChange={(e) => onCategory(e.target.value)}
        >
          {Object.keys(categoryColors).map((c) => (
            <option key={c} value={c}>
              {categoryLabel(c, t)}
            </option>
          ))}
        </select>
      </div>
      {found !== null && (
        <div className="find-redact-line">
          <span data-testid="find-count">{t('find.found', { count: found })}</span>
          <button
            type="button"
            className="button button-green"
            data-testid="find-apply"
            disabled={busy || found === 0}
            onClick={() => void redact()}
          >
            {t('find.redact')}
          </button>
        </div>
      )}
      {message && (
        <div className="muted" data-testid="find-done">
          {message}
        </div>
      )}
      {error && (
        <div className="sidebar-error" data-testid="find-error">
          {error}
        </div>
      )}
    </form>
  );
}
