/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './*.{ts,tsx}', './{frame,devhub,community,admin}/**/*.{ts,tsx}'],
  theme: { extend: {} },
  plugins: [],
};
