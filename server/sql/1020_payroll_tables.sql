-- Staff pay: each staff member's standing pay set-up, the school's payroll runs (pay periods) and
-- the entry of each staff member in a run, with the SSNIT rates and graduated PAYE bands the runs
-- are computed with. Only the school's administrators read and write any of it; entries and the
-- moves of a run are the procedures' of 1021.

create table public.staff_compensation (
  staff_user_id uuid primary key references public.school_users (id) on delete cascade,
  school_id uuid not null references public.schools (id) on delete cascade,
  basic_salary numeric(12,2) not null default 0 check (basic_salary >= 0 and basic_salary not in ('NaN', 'Infinity', '-Infinity')),
  housing_allowance numeric(12,2) not null default 0 check (housing_allowance >= 0 and housing_allowance not in ('NaN', 'Infinity', '-Infinity')),
  transport_allowance numeric(12,2) not null default 0 check (transport_allowance >= 0 and transport_allowance not in ('NaN', 'Infinity', '-Infinity')),
  other_allowance numeric(12,2) not null default 0 check (other_allowance >= 0 and other_allowance not in ('NaN', 'Infinity', '-Infinity')),
  pay_frequency text not null default 'monthly' check (pay_frequency in ('monthly', 'weekly', 'biweekly')),
  effective_from date not null default current_date,
  active boolean not null default true,
  notes text constraint staff_compensation_notes_length check (length(notes) <= 1000),
  updated_at timestamptz not null default now(),
  -- A gross pay must fit an entry's numeric(12,2).
  constraint staff_compensation_gross_bounded
    check (basic_salary + housing_allowance + transport_allowance + other_allowance <= 9999999999.99)
);
create index staff_compensation_school_idx on public.staff_compensation (school_id, effective_from desc);

create table public.payroll_runs (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  label text not null constraint payroll_runs_label_length check (length(label) <= 120),
  period_start date not null,
  period_end date not null,
  status text not null default 'draft' check (status in ('draft', 'approved', 'paid', 'void')),
  currency text not null default 'GHS' check (currency = 'GHS'),
  total_gross numeric(12,2) not null default 0,
  total_deductions numeric(12,2) not null default 0,
  total_net numeric(12,2) not null default 0,
  total_employer_cost numeric(12,2) not null default 0,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  approved_at timestamptz,
  paid_at timestamptz,
  voided_at timestamptz,
  updated_at timestamptz not null default now(),
  constraint payroll_runs_period check (period_end >= period_start)
);
create index payroll_runs_school_idx on public.payroll_runs (school_id, period_start desc);

create table public.payroll_entries (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  payroll_run_id uuid not null references public.payroll_runs (id) on delete cascade,
  staff_user_id uuid not null references public.school_users (id),
  basic_salary numeric(12,2) not null default 0,
  housing_allowance numeric(12,2) not null default 0,
  transport_allowance numeric(12,2) not null default 0,
  other_allowance numeric(12,2) not null default 0,
  gross_salary numeric(12,2) not null default 0,
  ssnit_employee numeric(12,2) not null default 0,
  paye_tax numeric(12,2) not null default 0,
  other_deductions numeric(12,2) not null default 0,
  total_deductions numeric(12,2) not null default 0,
  net_salary numeric(12,2) not null default 0,
  ssnit_employer numeric(12,2) not null default 0,
  total_employer_cost numeric(12,2) not null default 0,
  note text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint payroll_entries_payroll_run_id_staff_user_id_key unique (payroll_run_id, staff_user_id)
);
create index payroll_entries_school_run_idx on public.payroll_entries (school_id, payroll_run_id);
create index payroll_entries_staff_idx on public.payroll_entries (staff_user_id);

-- The SSNIT rates on basic salary and the monthly PAYE bands: a school with rows of its own uses
-- them, every other school the default rows (school_id null). The seed is to be confirmed by the
-- school's accountant.
create table velmora_private.payroll_settings (
  id uuid primary key default gen_random_uuid(),
  school_id uuid references public.schools (id) on delete cascade,
  ssnit_employee_rate numeric not null default 0.055 check (ssnit_employee_rate between 0 and 1),
  ssnit_employer_rate numeric not null default 0.13 check (ssnit_employer_rate between 0 and 1),
  constraint payroll_settings_school_id_key unique nulls not distinct (school_id)
);
insert into velmora_private.payroll_settings (school_id) values (null);

-- Bands in order of income; a band without a width takes the rest and comes last.
create table velmora_private.payroll_tax_bands (
  id uuid primary key default gen_random_uuid(),
  school_id uuid references public.schools (id) on delete cascade,
  band_order integer not null,
  monthly_width numeric(12,2) check (monthly_width > 0 and monthly_width not in ('NaN', 'Infinity', '-Infinity')),
  rate numeric not null check (rate between 0 and 1),
  constraint payroll_tax_bands_school_id_band_order_key unique nulls not distinct (school_id, band_order)
);
insert into velmora_private.payroll_tax_bands (school_id, band_order, monthly_width, rate) values
  (null, 1, 490, 0),
  (null, 2, 110, 0.05),
  (null, 3, 130, 0.10),
  (null, 4, 3166.67, 0.175),
  (null, 5, 16000, 0.25),
  (null, 6, 30520, 0.30),
  (null, 7, null, 0.35);
revoke all on velmora_private.payroll_settings, velmora_private.payroll_tax_bands from public;

-- The staff member paid belongs to the row's school, whoever writes it.
create function velmora_private.payroll_staff_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.school_users', new.staff_user_id);
  return new;
end $$;
create trigger staff_compensation_guard before insert or update on public.staff_compensation
  for each row execute function velmora_private.payroll_staff_guard();
create trigger payroll_entries_guard before insert or update on public.payroll_entries
  for each row execute function velmora_private.payroll_staff_guard();
create trigger staff_compensation_touch before insert or update on public.staff_compensation
  for each row execute function velmora_private.touch_updated_at();
create trigger payroll_entries_touch before update on public.payroll_entries
  for each row execute function velmora_private.touch_updated_at();
create trigger payroll_runs_touch before update on public.payroll_runs
  for each row execute function velmora_private.touch_updated_at();

-- A run a client creates is a draft without totals; its moves and totals are the procedures'.
create function velmora_private.payroll_runs_new() returns trigger
language plpgsql
as $$
begin
  if velmora_private.is_client_statement() then
    new.status := 'draft';
    new.total_gross := 0;
    new.total_deductions := 0;
    new.total_net := 0;
    new.total_employer_cost := 0;
    new.approved_at := null;
    new.paid_at := null;
    new.voided_at := null;
  end if;
  return new;
end $$;
create trigger payroll_runs_new before insert on public.payroll_runs
  for each row execute function velmora_private.payroll_runs_new();
create trigger payroll_runs_writer before insert on public.payroll_runs
  for each row execute function velmora_private.stamp_writer('created_by');

revoke all on function velmora_private.payroll_staff_guard(), velmora_private.payroll_runs_new() from public;

-- Row rules: the school's administrators only; entries are written by the procedures alone.
alter table public.staff_compensation enable row level security;
alter table public.payroll_runs enable row level security;
alter table public.payroll_entries enable row level security;

call velmora_private.add_admin_read_rule('public.staff_compensation');
create policy staff_compensation_insert on public.staff_compensation for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
create policy staff_compensation_update on public.staff_compensation for update to authenticated
  using (school_id = (select velmora_private.admin_write_school()))
  with check (school_id = (select velmora_private.admin_write_school()));
grant select on public.staff_compensation to authenticated;
grant insert (staff_user_id, school_id, basic_salary, housing_allowance, transport_allowance, other_allowance,
              pay_frequency, effective_from, active, notes, updated_at),
  update (staff_user_id, school_id, basic_salary, housing_allowance, transport_allowance, other_allowance,
          pay_frequency, effective_from, active, notes, updated_at)
  on public.staff_compensation to authenticated;

call velmora_private.add_admin_read_rule('public.payroll_runs');
create policy payroll_runs_insert on public.payroll_runs for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
grant select on public.payroll_runs to authenticated;
grant insert (school_id, label, period_start, period_end, status, currency, created_by)
  on public.payroll_runs to authenticated;

call velmora_private.add_admin_read_rule('public.payroll_entries');
grant select on public.payroll_entries to authenticated;
