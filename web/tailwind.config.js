// The system interface font as Linux has it: the macOS and Windows names that would come first
// are never installed here, and the web view looks each one up again for every size and weight of
// the first screen's text (tens of milliseconds of layout).
const sansFamilies = ['Roboto', 'Helvetica', 'Arial', 'sans-serif'];
// Tailwind's own monospace list, narrowed the same way at start: none of its first seven names is
// installed on most Linux machines, and each was looked up again for every size and weight (a
// third of the first layout's time).
const monoFamilies = ['ui-monospace', 'SFMono-Regular', 'Menlo', 'Monaco', 'Consolas', '"Liberation Mono"', '"Courier New"', 'monospace'];

/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './*.{ts,tsx}', './{app,frame,devhub,community,admin}/**/*.{ts,tsx}'],
  theme: {
    extend: {
      colors: {
        background: '#0d1117',
        surface: '#161b22',
        surfaceHover: '#21262d',
        surfaceActive: '#30363d',
        border: '#30363d',
        primary: { DEFAULT: '#3b82f6', hover: '#2563eb' },
        dev: { DEFAULT: '#8b5cf6', hover: '#7c3aed' },
      },
      // Sizes in rem so that the whole page follows the UI scale set on the root element.
      fontSize: {
        xs: ['0.84375rem', { lineHeight: '1.25rem' }],
        sm: ['0.9375rem', { lineHeight: '1.375rem' }],
        base: ['1.03125rem', { lineHeight: '1.5rem' }],
        lg: ['1.1875rem', { lineHeight: '1.75rem' }],
        xl: ['1.3125rem', { lineHeight: '1.85rem' }],
        '2xl': ['1.5rem', { lineHeight: '2rem' }],
        '3xl': ['1.875rem', { lineHeight: '2.25rem' }],
        '4xl': ['2.25rem', { lineHeight: '2.5rem' }],
      },
      // Through a custom property, which the page narrows at start to the families installed
      // (web/frame/ui/font_families.ts).
      fontFamily: { sans: ['var(--font-sans)'], mono: ['var(--font-mono)'] },
    },
  },
  // The defaults of the transform, filter, shadow, ring and gradient utilities go only on the
  // elements that use them instead of on every element and pseudo-element, where the web engine
  // kept forty custom properties for each (about 1 MiB for the first screen). Tailwind reads the
  // flag by name but announces, on every build, the experimental flags it finds among the keys it
  // lists; the flag is not listed, so the build stays quiet (test/tailwind_defaults.test.ts holds
  // that the defaults stay scoped).
  experimental: Object.defineProperty({}, 'optimizeUniversalDefaults', { value: true, enumerable: false }),
  plugins: [({ addBase }) => addBase({ ':root': { '--font-sans': sansFamilies.join(', '), '--font-mono': monoFamilies.join(', ') } })],
};
