import './SearchField.css';

interface Props {
  testId: string;
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
}

// The list views' search box: its owner filters on every keystroke.
export function SearchField({ testId, placeholder, value, onChange }: Props) {
  return (
    <input
      type="search"
      className="search-field"
      data-testid={testId}
      placeholder={placeholder}
      aria-label={placeholder}
      value={value}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}
